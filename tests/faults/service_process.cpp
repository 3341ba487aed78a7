#include "tests/faults/service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#ifndef PONDRIX_CONTENT_TOOL
#error "PONDRIX_CONTENT_TOOL must name the built pondrix-content"
#endif

extern char** environ;

namespace pondrix::faults {
namespace {

constexpr std::string_view kListening = "listening on ";
constexpr int kStartWaitMs = 30000;
constexpr size_t kLongestLine = 4096;

struct Child {
  pid_t pid = -1;
  int out_fd = -1;  // its standard output, or -1 when left to ours
};

// `pondrix-content args...`; its standard output on a pipe when `read_out` is set.
Child spawn_tool(const std::vector<std::string>& args, bool read_out) {
  std::vector<char*> argv{const_cast<char*>(PONDRIX_CONTENT_TOOL)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (read_out) {
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  }
  Child child;
  if (posix_spawn(&child.pid, PONDRIX_CONTENT_TOOL, &actions, nullptr, argv.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (read_out) {
    close(fds[1]);
    child.out_fd = fds[0];
  }
  return child;
}

// Waits for `pid`; its exit code, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The first line the child writes, without its line feed; nullopt when it ends its
// output or stays silent for too long first.
std::optional<std::string> first_line(int fd) {
  std::string line;
  pollfd watch{fd, POLLIN, 0};
  while (line.size() < kLongestLine && poll(&watch, 1, kStartWaitMs) == 1) {
    char c = 0;
    if (read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

// "http://127.0.0.1:PORT/..." gives PORT; 0 when there is none.
uint16_t port_of(const std::string& url) {
  const size_t colon = url.rfind(':');
  if (colon == std::string::npos) return 0;
  const unsigned long port = std::strtoul(url.c_str() + colon + 1, nullptr, 10);
  return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

int publish_package(const std::filesystem::path& data, const std::filesystem::path& source) {
  const Child child = spawn_tool({"add-package", "--data", data.string(), source.string()}, false);
  return child.pid > 0 ? wait_for(child.pid) : -1;
}

ServiceProcess::~ServiceProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  wait_for(pid_);
}

bool ServiceProcess::start() {
  if (pid_ > 0) return false;
  const Child child = spawn_tool(
      {"serve", "--data", data_.string(), "--bind", "127.0.0.1", "--port", std::to_string(port_)},
      true);
  if (child.pid <= 0) return false;
  pid_ = child.pid;
  const std::optional<std::string> line = first_line(child.out_fd);
  // The service writes nothing more there, and ignores a closed pipe if it did.
  close(child.out_fd);
  if (!line || !line->starts_with(kListening)) return false;
  std::string url = line->substr(kListening.size());
  if (!url.ends_with("/")) url += "/";
  if (port_ != 0 && url != url_) return false;
  url_ = url;
  port_ = port_of(url_);
  return port_ != 0;
}

bool ServiceProcess::kill_hard() {
  if (pid_ <= 0) return false;
  kill(pid_, SIGKILL);
  const int ended = wait_for(pid_);
  pid_ = -1;
  return ended == 128 + SIGKILL;
}

}  // namespace pondrix::faults
