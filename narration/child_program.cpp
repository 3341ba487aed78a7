/*
 * Looks programs up on PATH and runs one to its end, blocking the caller meanwhile. run_program
 * builds the argument and environment arrays, starts the child with its streams redirected, passes
 * the pid to wait_within, then reads the error file back. A program that cannot start is reported
 * in the returned ProgramRun, not by an exception.
 */
#include "narration/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace pondrix::narration {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxMessageBytes = 2000;

std::string read_messages(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The cut is by bytes, so it may fall inside a multi-byte character.
  if (text.size() > kMaxMessageBytes) text.resize(kMaxMessageBytes);
  return text;
}

// Waits for the child until the deadline, then kills it; the exit code or -1.
int wait_within(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which leaves room to check the deadline.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    // Checked only after waitpid, so a child that has already ended keeps its exit code even when
    // the deadline has passed. After the kill, a blocking waitpid reaps the child so that no
    // zombie stays behind.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<fs::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;  // the current folder is never searched
    const fs::path candidate = fs::path(folder) / name;
    // Folders can pass the X_OK test too, hence the second check.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

ProgramRun run_program(const std::vector<std::string>& argv, const fs::path& folder,
                       std::chrono::seconds limit, const std::vector<std::string>& settings) {
  // posix_spawn wants mutable char pointers, so the arguments are copied. The pointers lead into
  // these strings, which must stay unchanged until the spawn.
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  std::vector<std::string> added = settings;
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  for (std::string& setting : added) environment.push_back(setting.data());
  environment.push_back(nullptr);
  const fs::path out = folder / "program.out";
  const fs::path err = folder / "program.err";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // The result is an error number, 0 for success. PATH is not searched here, so argv[0] must
  // already be a path.
  const int failed =
      ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (failed != 0) {
    run.messages = "cannot start " + argv[0];
    return run;
  }
  run.exit_code = wait_within(pid, std::chrono::steady_clock::now() + limit);
  run.messages = read_messages(err);
  return run;
}

}  // namespace pondrix::narration
