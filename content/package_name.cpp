/*
 * Decides whether a package name may serve as a path part, by its length, dots, separators and
 * control bytes.
 */
#include "content/package_name.h"

namespace pondrix {
namespace {

bool is_control(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
  // characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

bool is_safe_package_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxPackageNameBytes || name == ".") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || is_control(c)) return false;
  }
  return true;
}

}  // namespace pondrix
