#pragma once
// Runs the real `pondrix` binary as a child process with a script and fresh folders,
// and collects what it printed and its exit code.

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
  PondrixProcess(const PondrixProcess&) = delete;
  PondrixProcess& operator=(const PondrixProcess&) = delete;

  // `pondrix --headless --script <file with script> --documents .. --temp .. <extra>`.
  ProcessResult run(const std::string& script, const std::vector<std::string>& extra = {});
  // `pondrix <args>` as given; `environment` entries ("NAME=value", or "-u NAME" to
  // drop one) change the child's environment.
  ProcessResult run_args(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  px::test::TempDir folder_;  // documents and temp inside, removed with the process object
};

}  // namespace pondrix::test
