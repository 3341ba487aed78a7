#pragma once
// The browser app as the service serves it at /app/: the files of one flat folder
// (the page, its script, WebAssembly and data, each maybe with a gzip-compressed
// copy "<name>.gz" beside it, the manifest, the service worker, and the resources
// fetched after the first frame: pictures, sounds and the narration's timing files), on
// the same origin as the endpoints. A name is a plain
// file name; only a regular file reached without following a link is opened.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "service/http/reply.h"
#include "service/unique_fd.h"

namespace pondrix::content {

// "" (the folder itself) is the page, "index.html".
struct AppFile {
  UniqueFd fd;
  uint64_t size = 0;
  ContentType type = ContentType::kOctetStream;
  bool gzip = false;       // the compressed copy was opened
  bool immutable = false;  // a content-hashed name: its contents never change
};

// nullopt for a name that is not a plain file name of the folder, or no such file.
// With `accepts_gzip`, the compressed copy is taken when there is one.
std::optional<AppFile> open_app_file(const std::filesystem::path& app_root, std::string_view name,
                                     bool accepts_gzip);

// The type a file's extension says; files of other extensions are not served.
std::optional<ContentType> app_content_type(std::string_view name);

// "pondrix.0123456789abcdef.wasm": a name with a hash of its contents, which can be
// kept by the browser for as long as it likes.
bool is_content_hashed(std::string_view name);

}  // namespace pondrix::content
