#include "service/package_name_rules.h"

namespace pondrix::content {
namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

std::string folded_name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::optional<std::string> package_name_problem(std::string_view name) {
  if (name.empty() || name.size() > kMaxPackageName) {
    return "a package name has 1 to " + std::to_string(kMaxPackageName) + " characters";
  }
  for (char c : name) {
    if (!is_name_char(c)) return "a package name holds only letters, digits, '_' and '-'";
  }
  // The app's CSV reader turns every "000" into a comma, so such a name would not read
  // back as itself.
  if (name.find("000") != std::string_view::npos) {
    return "a package name cannot hold three zeros in a row";
  }
  // A device may keep its files on a file system that ignores case, where "PDX_COMP"
  // would share the built-in package's folders.
  const std::string folded = folded_name(name);
  if (folded == "2013free" || folded == "pdx_comp") {
    // Appended piece by piece: GCC 12's optimiser takes the chain of + for an
    // overlapping copy (-Wrestrict) in a Release build.
    std::string problem = "\"";
    problem.append(name).append("\" is one of the app's built-in packages");
    return problem;
  }
  return std::nullopt;
}

bool is_valid_package_name(std::string_view name) {
  return !package_name_problem(name);
}

}  // namespace pondrix::content
