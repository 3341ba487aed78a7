#pragma once
// Runs the real `pondrix` binary as a child process with a script and fresh folders,
// and collects what it printed and its exit code.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pondrix::test {

struct ProcessResult {
  int exit_code = -1;
  std::string out, err;
};

class PondrixProcess {
 public:
  PondrixProcess();
  ~PondrixProcess();
  PondrixProcess(const PondrixProcess&) = delete;
  PondrixProcess& operator=(const PondrixProcess&) = delete;

  // `pondrix --headless --script <file with script> --documents .. --temp .. <extra>`.
  ProcessResult run(const std::string& script, const std::vector<std::string>& extra = {});
  // `pondrix <args>` as given; `environment` entries ("NAME=value", or "-u NAME" to
  // drop one) change the child's environment.
  ProcessResult run_args(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

  // `pondrix <args>` as run_args starts it, left running in the background until
  // stop(), which ends it as the system ends an app (SIGTERM) and collects its output.
  // The destructor stops one that is still running.
  void start_args(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {});
  ProcessResult stop();

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  std::string command(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) const;
  ProcessResult collect(int status) const;

  px::test::TempDir folder_;  // documents and temp inside, removed with the process object
  pid_t running_ = -1;
};

}  // namespace pondrix::test
