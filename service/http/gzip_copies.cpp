/*
 * Hands out one gzip copy per kind of reply, compressing again when the body changes.
 */
#include "service/http/gzip_copies.h"

#include "service/http/gzip_coding.h"

namespace pondrix::content {

SharedBody GzipCopies::copy_of(CachedReply kind, const SharedBody& body) {
  if (!body || body->size() < kGzipMinBytes) return nullptr;
  Slot& slot = slots_.at(static_cast<size_t>(kind));
  std::lock_guard lock(slot.mutex);
  // Pointers are compared, not text; holding slot.body keeps its address from being reused by a
  // newer body.
  if (slot.body != body) {
    slot.gzip = std::make_shared<const std::string>(gzip_compressed(*body));
    slot.body = body;
  }
  return slot.gzip;
}

}  // namespace pondrix::content
