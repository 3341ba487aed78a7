#include "service/reply_cache.h"

namespace pondrix::content {
namespace {

// The catalogue argument comes from the request; a client naming ever new ids fills
// the cache to this size at most, and then it starts afresh.
constexpr size_t kMaxEntries = 256;

}  // namespace

SharedBody ReplyCache::get(CachedReply reply, int64_t argument, uint64_t version,
                           const std::function<std::string()>& build) {
  const Key key{reply, argument};
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it != entries_.end() && it->second.version == version) return it->second.body;
  }
  // Built without the lock: a slow catalogue read must not hold up the other replies.
  auto body = std::make_shared<const std::string>(build());
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxEntries && !entries_.contains(key)) entries_.clear();
  entries_[key] = Entry{version, body};
  return body;
}

}  // namespace pondrix::content
