/*
 * Turns a requested name into an open descriptor with its size, type and caching flag.
 * open_app_file checks the name and its extension before touching the disk, then opens the folder
 * and looks the file up relative to that descriptor, first as a compressed copy if the client
 * accepts one. Any failed step gives nullopt.
 */
#include "service/http/app_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace pondrix::content {

namespace {

constexpr size_t kHashDigits = 16;

bool is_plain_name(std::string_view name) {
  // Refusing a leading dot rules out "." and "..", and a slash is not among the allowed
  // characters, so a name cannot lead out of the folder.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
  });
}

UniqueFd open_regular(int folder, const std::string& name, uint64_t& size) {
  // O_NONBLOCK keeps the open from hanging on a FIFO. The type and size are then read from the
  // descriptor, so they describe the very file that was opened.
  UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.is_open() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return UniqueFd();
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

}  // namespace

std::optional<ContentType> app_content_type(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  if (ext == "html") return ContentType::kHtml;
  if (ext == "js") return ContentType::kJavaScript;
  if (ext == "wasm") return ContentType::kWasm;
  if (ext == "data") return ContentType::kOctetStream;
  // The web app manifest, read when the app is added to a home screen.
  if (ext == "json") return ContentType::kJson;
  // The resources fetched after the first frame (scripts/web/resource_files.py).
  if (ext == "png") return ContentType::kPng;
  if (ext == "jpg") return ContentType::kJpeg;
  if (ext == "mp3") return ContentType::kMpeg;
  // The narration's timing files beside its sounds.
  if (ext == "txt") return ContentType::kText;
  return std::nullopt;
}

bool is_content_hashed(std::string_view name) {
  // stem "." hash "." extension
  const auto last = name.rfind('.');
  // At least one stem character, a dot and 16 digits must precede the last dot, so its index is 18
  // or more; this also keeps the subtractions below from wrapping. In
  // "pondrix.0123456789abcdef.wasm" it is 24, the hash starts at 8 and the dot before it is at 7.
  if (last == std::string_view::npos || last < kHashDigits + 2) return false;
  const std::string_view hash = name.substr(last - kHashDigits, kHashDigits);
  return name[last - kHashDigits - 1] == '.' && std::all_of(hash.begin(), hash.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

std::optional<AppFile> open_app_file(const std::filesystem::path& app_root, std::string_view name,
                                     bool accepts_gzip) {
  const std::string file(name.empty() ? "index.html" : name);
  if (!is_plain_name(file)) return std::nullopt;
  // Decided before ".gz" is added, so a compressed copy keeps the type of its original, and
  // "app.js.gz" asked for by name is refused.
  const auto type = app_content_type(file);
  if (!type) return std::nullopt;
  UniqueFd root(::open(app_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.is_open()) return std::nullopt;
  AppFile opened;
  opened.type = *type;
  opened.immutable = is_content_hashed(file);
  if (accepts_gzip) {
    opened.fd = open_regular(root.get(), file + ".gz", opened.size);
    opened.gzip = opened.fd.is_open();
  }
  if (!opened.fd.is_open()) opened.fd = open_regular(root.get(), file, opened.size);
  if (!opened.fd.is_open()) return std::nullopt;
  return opened;
}

}  // namespace pondrix::content
