/*
 * Keeps the record that ties a package folder to the version it holds, as two lines of text: the
 * number, then a staging folder's name. The writer replaces the file whole; the reader takes a
 * missing, oversized or malformed file as no marker, but only drops a second line it does not
 * accept.
 */
#include "service/authoring/version_marker.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "service/authoring/bounded_file.h"
#include "service/authoring/staging_folder.h"

namespace pondrix::content {
namespace {

constexpr const char* kMarkerFile = ".version";
constexpr size_t kMaxMarkerBytes = 256;

}  // namespace

void write_version_marker(const std::filesystem::path& package_folder,
                          const VersionMarker& marker) {
  const std::filesystem::path file = package_folder / kMarkerFile;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << marker.version << '\n' << marker.replaced_into << '\n';
  // Closing flushes the buffer, so a disk that fills up at the last moment shows in the check
  // below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.generic_string());
}

std::optional<VersionMarker> read_version_marker(const std::filesystem::path& package_folder) {
  auto bytes = read_bounded_file(package_folder / kMarkerFile, kMaxMarkerBytes);
  const std::string* text = std::get_if<std::string>(&bytes);
  if (!text) return std::nullopt;
  VersionMarker marker;
  const char* end = text->data() + text->size();
  const auto [after, error] = std::from_chars(text->data(), end, marker.version);
  // For "12" and a newline the parse stops at the newline and gives 12; "12x" is refused, and so
  // is a bare "12", whose end is tested before it is read.
  if (error != std::errc() || after == end || *after != '\n') return std::nullopt;
  const std::string rest(after + 1, end);
  const std::string staging = rest.substr(0, rest.find('\n'));
  // Only a staging folder's own name: nothing else in DATA/files is the recovery's to move.
  if (is_staging_name(staging) && staging.find('/') == std::string::npos)
    marker.replaced_into = staging;
  return marker;
}

}  // namespace pondrix::content
