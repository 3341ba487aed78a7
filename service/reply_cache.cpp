#include "service/reply_cache.h"

#include <utility>

namespace pondrix::content {

std::shared_ptr<const void> ReplyCache::find(CachedReply reply, uint64_t version) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(reply);
  if (it == entries_.end() || it->second.version != version) return nullptr;
  return it->second.item;
}

// The entry replaces the kept one of its kind; others give way while the bound would be
// passed. An item larger than the bound on its own is not kept at all.
void ReplyCache::keep(CachedReply reply, Entry entry) {
  std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(reply); it != entries_.end()) {
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
  if (entry.bytes > max_bytes_) return;
  for (auto it = entries_.begin(); it != entries_.end() && bytes_ + entry.bytes > max_bytes_;) {
    bytes_ -= it->second.bytes;
    it = entries_.erase(it);
  }
  bytes_ += entry.bytes;
  entries_.emplace(reply, std::move(entry));
}

SharedBody ReplyCache::body(CachedReply reply, uint64_t version,
                            const std::function<std::string()>& build) {
  if (auto kept = find(reply, version)) return std::static_pointer_cast<const std::string>(kept);
  // Built without the lock: a slow store read must not hold up the other replies.
  auto body = std::make_shared<const std::string>(build());
  keep(reply, {version, body, body->size()});
  return body;
}

SharedCatalogue ReplyCache::catalogue(uint64_t version,
                                      const std::function<CataloguePages()>& build) {
  if (auto kept = find(CachedReply::kCatalogue, version)) {
    return std::static_pointer_cast<const CataloguePages>(kept);
  }
  auto pages = std::make_shared<const CataloguePages>(build());
  keep(CachedReply::kCatalogue, {version, pages, pages->bytes()});
  return pages;
}

size_t ReplyCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace pondrix::content
