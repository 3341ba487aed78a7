#include "service/http/reply_cache.h"

#include <utility>

namespace pondrix::content {
namespace {

// The kinds of reply that carry counts.
bool holds_counts(CachedReply reply) {
  return reply == CachedReply::kCatalogue || reply == CachedReply::kCounters;
}

}  // namespace

ReplyCache::Found ReplyCache::find(CachedReply reply, uint64_t version,
                                   std::shared_ptr<const void>& item) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(reply);
  if (it == entries_.end() || it->second.version != version) return Found::kNothing;
  item = it->second.item;
  if (holds_counts(reply) && Clock::now() - it->second.counted_at >= counts_refresh_)
    return Found::kCountsOld;
  return Found::kFresh;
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
  std::shared_ptr<const void> kept;
  if (find(reply, version, kept) == Found::kFresh)
    return std::static_pointer_cast<const Item>(kept);
  std::lock_guard building(building_.at(static_cast<size_t>(reply)));
  if (find(reply, version, kept) == Found::kFresh)
    return std::static_pointer_cast<const Item>(kept);
  const Clock::time_point counted_at = Clock::now();  // before the store is read
  auto item = std::make_shared<const Item>(build());
  keep(reply, {version, item, size_of(*item), counted_at});
  return item;
}

SharedBody ReplyCache::body(CachedReply reply, uint64_t version,
                            const std::function<std::string()>& build) {
  return kept_or_built<std::string>(reply, version, build,
                                    [](const std::string& body) { return body.size(); });
}

SharedCatalogue ReplyCache::catalogue(uint64_t version,
                                      const std::function<CataloguePages()>& build,
                                      const ReadCounts& read_counts) {
  std::shared_ptr<const void> kept;
  Found found = find(CachedReply::kCatalogue, version, kept);
  if (found == Found::kFresh) return std::static_pointer_cast<const CataloguePages>(kept);
  std::lock_guard building(building_.at(static_cast<size_t>(CachedReply::kCatalogue)));
  found = find(CachedReply::kCatalogue, version, kept);
  const auto kept_catalogue = std::static_pointer_cast<const CataloguePages>(kept);
  if (found == Found::kFresh) return kept_catalogue;
  if (found == Found::kCountsOld) return refreshed(kept_catalogue, version, read_counts);
  const Clock::time_point counted_at = Clock::now();
  auto item = std::make_shared<const CataloguePages>(build());
  keep(CachedReply::kCatalogue, {version, item, item->bytes(), counted_at});
  return item;
}

// Counts that did not change keep the very catalogue, only marked as counted now.
SharedCatalogue ReplyCache::refreshed(const SharedCatalogue& kept, uint64_t version,
                                      const ReadCounts& read_counts) {
  const Clock::time_point counted_at = Clock::now();
  const std::vector<CounterRecord> counts = read_counts();
  SharedCatalogue item = kept;
  if (kept->counts_differ(counts))
    item = std::make_shared<const CataloguePages>(kept->with_counts(counts));
  keep(CachedReply::kCatalogue, {version, item, item->bytes(), counted_at});
  return item;
}

std::shared_ptr<const void> ReplyCache::last(CachedReply reply) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(reply);
  return it == entries_.end() ? nullptr : it->second.item;
}

SharedBody ReplyCache::last_body(CachedReply reply) const {
  return std::static_pointer_cast<const std::string>(last(reply));
}

SharedCatalogue ReplyCache::last_catalogue() const {
  return std::static_pointer_cast<const CataloguePages>(last(CachedReply::kCatalogue));
}

size_t ReplyCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace pondrix::content
