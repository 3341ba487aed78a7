/*
 * Starts programs as child processes for the tests and hands back their exit codes and output. A
 * command that ends by itself runs through run_program, which waits for it and then reads both
 * streams from temporary files. A server is held by a ServingTool: its constructor returns once
 * the first output line has arrived through a pipe, and stop() later signals and reaps the child.
 * pid_ is positive only while there is a child left to reap.
 */
#include "tests/service/tool_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string_view>

#include "tests/service/author_folder_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace pondrix::content::test {
namespace {

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged.
// The closing null is how exec finds the end.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// The test's environment with `added` (NAME=VALUE each) in place of any variable of
// the same name, so that the tool reads the value the test gives.
std::vector<std::string> environment_with(const std::vector<std::string>& added) {
  // Whole names are compared: an added TZ=UTC replaces any TZ entry but leaves TZDIR alone.
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& given) {
      return name_of(given) == name_of(*entry);
    });
    if (!replaced) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), added.begin(), added.end());
  return environment;
}

pid_t spawn(std::vector<std::string> args, int out_fd, int err_fd,
            const std::vector<std::string>& added_environment = {}) {
  std::vector<char*> argv = argv_of(args);
  std::vector<std::string> environment = environment_with(added_environment);
  std::vector<char*> envp = argv_of(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start the tool");
  return pid;
}

// Blocks until the child ends. A child killed by a signal has no exit status and gives -1, as
// after SIGKILL.
int wait_for(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> tool_argv(std::vector<std::string> args) {
  args.insert(args.begin(), PONDRIX_CONTENT_TOOL);
  return args;
}

// The tool, copied into FOLDER where anyone may read and run it.
std::string tool_anyone_can_run(const px::test::TempDir& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = folder / "pondrix-content";
  fs::copy_file(PONDRIX_CONTENT_TOOL, copy);
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  // Another user must be able to pass through the folder as well, or the copy's own mode would not
  // help.
  fs::permissions(folder.path(), readable);
  fs::permissions(copy, readable);
  return copy.string();
}

}  // namespace

ToolRun run_tool(const std::vector<std::string>& args) {
  return run_program(tool_argv(args));
}

ToolRun run_program(const std::vector<std::string>& argv) {
  // Files rather than pipes, so a child with much output cannot block on a full pipe while the
  // parent waits. They vanish with this object, so they are read before returning.
  px::test::TempDir output;
  const std::string out_file = (output / "out").string();
  const std::string err_file = (output / "err").string();
  const int out_fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid = spawn(argv, out_fd, err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ToolRun run;
  run.exit_code = wait_for(pid);
  run.out = read_file(out_file);
  run.err = read_file(err_file);
  return run;
}

ServingTool::ServingTool(const std::vector<std::string>& args, const ServingSetup& setup) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const int err_fd =
      setup.err_file.empty()
          ? STDERR_FILENO
          : ::open(setup.err_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (err_fd < 0) throw std::runtime_error("cannot open " + setup.err_file.string());
  pid_ = spawn(tool_argv(args), pipe_fds[1], err_fd, setup.environment);
  // The parent's write end is closed too, so that a child which dies early gives end of file in
  // read_first_line() instead of a wait for the timeout.
  if (err_fd != STDERR_FILENO) ::close(err_fd);
  ::close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];
  read_first_line();
}

ServingTool::ServingTool(const std::vector<std::string>& args, uid_t uid, gid_t gid) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const bool as_root = ::geteuid() == 0;
  std::vector<std::string> strings = tool_argv(args);
  if (as_root) {
    tool_copy_ = std::make_unique<px::test::TempDir>();
    strings.front() = tool_anyone_can_run(*tool_copy_);
  }
  // Built before the fork, because allocating memory is not async-signal-safe in the child.
  std::vector<char*> argv = argv_of(strings);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {  // only async-signal-safe calls until exec
    // In the switch below setuid has to follow the group calls, since giving up root also gives up
    // the right to make them.
    if (::dup2(pipe_fds[1], STDOUT_FILENO) < 0) ::_exit(127);
    // Only root changes user; anyone else runs as itself, which uid must then be.
    if (as_root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
                    ::chdir("/") != 0)) {
      ::_exit(127);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];
  read_first_line();
}

// Reads byte by byte up to the newline, which is not stored. The 60 seconds apply to each wait,
// not to the whole line; on timeout or end of file first_line_ keeps what came so far, perhaps
// nothing.
void ServingTool::read_first_line() {
  char c = 0;
  pollfd poller{out_fd_, POLLIN, 0};
  while (::poll(&poller, 1, 60000) > 0 && ::read(out_fd_, &c, 1) == 1 && c != '\n') {
    first_line_ += c;
  }
}

ServingTool::~ServingTool() {
  if (pid_ > 0) stop(SIGKILL);
  if (out_fd_ >= 0) ::close(out_fd_);
}

// The guard matters: kill() with 0 or -1 would reach a whole group of processes or more.
void ServingTool::signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

// Clearing pid_ after the wait makes a second call, or the destructor, harmless to a process that
// later gets the same number.
int ServingTool::stop(int signal_number) {
  if (pid_ <= 0) return -1;
  signal(signal_number);
  const int code = wait_for(pid_);
  pid_ = -1;
  return code;
}

// Gives 0 when the line does not announce a loopback port, as for a server on a Unix socket.
uint16_t ServingTool::port() const {
  std::smatch match;
  static const std::regex announced(R"(listening on http://127\.0\.0\.1:(\d+)/.*)");
  if (!std::regex_match(first_line_, match, announced)) return 0;
  return static_cast<uint16_t>(std::stoi(match[1]));
}

}  // namespace pondrix::content::test
