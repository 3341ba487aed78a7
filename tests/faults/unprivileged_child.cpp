/*
 * Forks a child that runs the given work without root and sends one JSON object back through a
 * pipe, under the key answer, failure or skipped. The parent reads until the pipe closes, reaps
 * the child and turns that object into a ChildAnswer. What the work changes in memory stays in the
 * child, so only its returned JSON reaches the test.
 */
#include "tests/faults/unprivileged_child.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace pondrix::faults {
namespace {

constexpr uid_t kNobody = 65534;

bool give_up_root() {
  // Groups go first: once setuid has dropped root, the process may no longer change them.
  return setgroups(0, nullptr) == 0 && setgid(unprivileged_gid()) == 0 &&
         setuid(unprivileged_uid()) == 0 && geteuid() != 0;
}

nlohmann::json child_answer(const std::function<nlohmann::json()>& work) {
  if (geteuid() == 0 && !give_up_root())
    return {
        {"skipped", std::string("cannot become an unprivileged user: ") + std::strerror(errno)}};
  try {
    return {{"answer", work()}};
  } catch (const std::exception& e) {
    return {{"failure", std::string("the child threw: ") + e.what()}};
  }
}

void write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    // write may take only part of the text, so each round resumes at done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

uid_t unprivileged_uid() {
  const passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : kNobody;
}

gid_t unprivileged_gid() {
  const passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_gid : kNobody;
}

ChildAnswer run_unprivileged(const std::function<nlohmann::json()>& work) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {{}, "cannot make a pipe", ""};
  const pid_t child = ::fork();
  if (child < 0) return {{}, "cannot fork", ""};
  if (child == 0) {
    ::close(pipe_fds[0]);
    write_all(pipe_fds[1], child_answer(work).dump());
    // Straight out: the parent's exit handlers are not the child's to run.
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  // Read before waitpid: an answer larger than the pipe holds would block the child's write while
  // the parent waited for its exit.
  const std::string text = read_all(pipe_fds[0]);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // With exceptions off, empty or cut-off text parses to a discarded value, which is_object
  // rejects below.
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !reply.is_object())
    return {{}, "the child died without an answer", ""};
  return {reply.value("answer", nlohmann::json()), reply.value("failure", ""),
          reply.value("skipped", "")};
}

}  // namespace pondrix::faults
