#include "service/http/reply_cache.h"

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

// Built without the cache's lock, so that a slow store read holds up no other reply,
// but one build of a kind at a time: requests that come meanwhile take what it kept
// instead of each holding a catalogue of their own.
template <class Item, class Build, class SizeOf>
std::shared_ptr<const Item> ReplyCache::kept_or_built(CachedReply reply, uint64_t version,
                                                      const Build& build, const SizeOf& size_of) {
  if (auto kept = find(reply, version)) return std::static_pointer_cast<const Item>(kept);
  std::lock_guard building(building_.at(static_cast<size_t>(reply)));
  if (auto kept = find(reply, version)) return std::static_pointer_cast<const Item>(kept);
  auto item = std::make_shared<const Item>(build());
  keep(reply, {version, item, size_of(*item)});
  return item;
}

SharedBody ReplyCache::body(CachedReply reply, uint64_t version,
                            const std::function<std::string()>& build) {
  return kept_or_built<std::string>(reply, version, build,
                                    [](const std::string& body) { return body.size(); });
}

SharedCatalogue ReplyCache::catalogue(uint64_t version,
                                      const std::function<CataloguePages()>& build) {
  return kept_or_built<CataloguePages>(CachedReply::kCatalogue, version, build,
                                       [](const CataloguePages& pages) { return pages.bytes(); });
}

size_t ReplyCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace pondrix::content
