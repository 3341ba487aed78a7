#pragma once
// Runs the built pondrix-content tool as a child process, as scripts do.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace px::test {
class TempDir;
}

namespace pondrix::content::test {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program (argv[0], a path) to its end.
ToolRun run_program(const std::vector<std::string>& argv);
// Runs the tool to its end with the given arguments.
ToolRun run_tool(const std::vector<std::string>& args);

// Where the serving tool's standard error goes, and what it finds in its environment
// besides the test's own.
struct ServingSetup {
  std::filesystem::path err_file;        // appended to; empty: the test's standard error
  std::vector<std::string> environment;  // NAME=VALUE, each added
};

// The tool's "serve" in the background; the first line it prints is read at start.
class ServingTool {
 public:
  explicit ServingTool(const std::vector<std::string>& args, const ServingSetup& setup = {});
  // As another user when this process is root, for tests of file permissions, which
  // root would ignore; anyone else runs it as itself. That user runs a copy of the tool
  // in the temporary directory, from the root folder: a build tree under a home folder
  // that only its owner may enter (as Debian makes them) is out of its reach.
  ServingTool(const std::vector<std::string>& args, uid_t uid, gid_t gid);
  ~ServingTool();
  ServingTool(const ServingTool&) = delete;
  ServingTool& operator=(const ServingTool&) = delete;

  const std::string& first_line() const { return first_line_; }
  pid_t pid() const { return pid_; }
  // The loopback port the first line announces ("listening on http://127.0.0.1:P/…"),
  // 0 when it announces none.
  uint16_t port() const;
  // Sends the signal and goes on.
  void signal(int signal_number);
  // Sends the signal and waits; the exit status, or -1 when it did not exit normally.
  int stop(int signal_number);

 private:
  void read_first_line();

  std::unique_ptr<px::test::TempDir> tool_copy_;
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string first_line_;
};

}  // namespace pondrix::content::test
