#pragma once
// Runs a piece of a test in a child process that file permissions hold for. Root
// ignores them, so when the test runs as root the child first becomes an unprivileged
// user; its answer comes back as JSON through a pipe.

#include <sys/types.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace pondrix::faults {

struct ChildAnswer {
  nlohmann::json answer;  // what `work` returned
  std::string failure;    // why there is no answer (it threw, or the child died)
  std::string skipped;    // the child could not give up root
};

// The user the child runs as when this process is root; give it the test's folders.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

ChildAnswer run_unprivileged(const std::function<nlohmann::json()>& work);

}  // namespace pondrix::faults
