/*
 * Runs the content tool as child processes whose standard output comes back through a pipe. A
 * one-shot command is read to the end of its output and then waited for. The serving command is
 * read only up to its first line, which carries the address, and runs on until the destructor
 * stops it. Sources are published before serving starts, and update() later works on the same data
 * folder from a second process.
 */
#include "tests/packages/content_service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/http_client.h"
#include "tests/support/pump_until.h"

#ifndef PONDRIX_CONTENT_TOOL
#error "PONDRIX_CONTENT_TOOL must name the built pondrix-content"
#endif

namespace pondrix::test {
namespace {

constexpr const char* kListening = "listening on ";

// Starts `program args...` with its standard output on a pipe; returns the pid and the
// reading end.
std::pair<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the parent, and the caller sees exit code 127.
    _exit(127);
  }
  // The parent must drop its writing end, or read() would never report the end of the output and
  // run_child would hang.
  close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A death by signal maps above 128: SIGTERM, 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One line from the pipe, without its line feed; nullopt at the end of the output.
std::optional<std::string> read_line(int fd) {
  std::string line;
  char c = 0;
  while (true) {
    const ssize_t n = read(fd, &c, 1);
    // An unfinished last line still counts as a line; a read error is treated like the end.
    if (n <= 0) return line.empty() ? std::nullopt : std::optional(line);
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& args) {
  auto [pid, out_fd] = spawn(program, args);
  ChildResult result;
  char buffer[4096];
  // Drain the pipe before waiting: a child blocked on a full pipe would never exit.
  ssize_t n = 0;
  while ((n = read(out_fd, buffer, sizeof buffer)) > 0) result.out.append(buffer, n);
  close(out_fd);
  result.exit_code = wait_for(pid);
  return result;
}

ContentServiceProcess::ContentServiceProcess(const std::vector<std::filesystem::path>& sources) {
  const std::string data = (data_ / "data").string();
  for (const auto& source : sources) {
    const ChildResult added =
        run_child(PONDRIX_CONTENT_TOOL, {"add-package", "--data", data, source.string()});
    if (added.exit_code != 0) throw std::runtime_error("cannot publish " + source.string());
  }
  auto [pid, out_fd] =
      spawn(PONDRIX_CONTENT_TOOL, {"serve", "--data", data, "--bind", "127.0.0.1", "--port", "0"});
  pid_ = pid;
  const auto line = read_line(out_fd);
  close(out_fd);
  if (!line || !line->starts_with(kListening))
    throw std::runtime_error("pondrix-content did not start serving");
  url_ = line->substr(std::string(kListening).size());
  if (!url_.ends_with("/")) url_ += "/";
}

ChildResult ContentServiceProcess::update(const std::filesystem::path& source) const {
  return run_child(PONDRIX_CONTENT_TOOL,
                   {"update-package", "--data", (data_ / "data").string(), source.string()});
}

ContentServiceProcess::~ContentServiceProcess() {
  // A pid of -1 would make kill() signal every process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // data_ is destroyed after this body, so the service has ended before its folder goes.
  wait_for(pid_);
}

std::string fetch_text(const std::string& url) {
  px::FrameClock clock;
  px::test::TempDir temp;
  px::HttpClient http(temp.str(), clock);
  // Empty until the callback has run, which ends the pumping; an error reply and a timeout both
  // come out as "".
  std::optional<std::string> body;
  http.get(url, [&body](const px::HttpReply& reply) { body = reply.is_error ? "" : reply.body; });
  px::test::pump_until([&body] { return body.has_value(); }, [&http] { http.pump(); },
                       std::chrono::seconds(10));
  return body.value_or("");
}

}  // namespace pondrix::test
