#pragma once
// The real content service, `pondrix-content`, as a child process: a data folder of
// its own with the given authors' folders published into it, serving on 127.0.0.1 at
// a port the system picks. Stopped (SIGTERM, then waited for) when the object goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pondrix::test {

struct ChildResult {
  int exit_code = -1;
  std::string out;  // standard output; standard error is left to the test's log
};

// Runs `program args...` to its end.
ChildResult run_child(const std::string& program, const std::vector<std::string>& args);

class ContentServiceProcess {
 public:
  // Publishes each folder of `sources` with `add-package`, then serves. Throws
  // std::runtime_error when a step fails.
  explicit ContentServiceProcess(const std::vector<std::filesystem::path>& sources);
  ~ContentServiceProcess();
  ContentServiceProcess(const ContentServiceProcess&) = delete;
  ContentServiceProcess& operator=(const ContentServiceProcess&) = delete;

  // The base URL it printed, ending in "/".
  const std::string& url() const { return url_; }

  // Publishes a new version of a package with `update-package` while it serves.
  ChildResult update(const std::filesystem::path& source) const;

 private:
  px::test::TempDir data_;
  pid_t pid_ = -1;
  std::string url_;
};

// A blocking GET for checking what the service holds; the body, or "" on failure.
std::string fetch_text(const std::string& url);

}  // namespace pondrix::test
