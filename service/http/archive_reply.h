#pragma once
// How an archive is answered: whole, a single range of it (206), not at all because
// the client's copy is current (304), 416 for a range past its end; with the headers
// a cache revalidates by. With a hand-over prefix the bytes are left to the front
// proxy (X-Accel-Redirect), which serves the same file with the same headers.

#include <string_view>

#include "service/http/reply.h"
#include "service/store/archive_store.h"

namespace pondrix::content {

// The request's headers that decide an archive's reply, as sent (empty when absent).
struct ArchiveConditions {
  std::string_view range;
  std::string_view if_range;
  std::string_view if_none_match;
  std::string_view if_modified_since;
};

struct ArchiveAnswer {
  Reply reply;
  // The reply begins the file: the whole of it, or a range from byte 0. A range from
  // further on continues a download begun before, and a 304 or 416 sends no file.
  bool begins_download = false;
};

// `"<mtime>-<size>"` in hexadecimal, the form nginx gives the same file: a client sees
// one tag whether the service or nginx sent the bytes, on every process and after
// every restart, as long as the published file stays as it was published.
std::string archive_etag(const ArchiveFile& file);

// accel_prefix: empty to send the bytes from here; else the internal location the
// proxy serves the archives folder at ("/.archives/").
ArchiveAnswer answer_archive(ArchiveFile file, const ArchiveName& name,
                             const ArchiveConditions& conditions, std::string_view accel_prefix);

}  // namespace pondrix::content
