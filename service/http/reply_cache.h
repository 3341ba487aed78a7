#pragma once
// Bodies of the read endpoints kept between requests. Each is tagged with the store
// version it was built at and is given out again only while the store still reports
// that version, so a publication, a change of what is listed or a new question shows
// at once. Likes and downloads do not move the version: the replies that carry them
// read the counts again once the counts they hold are older than the refresh (a
// second), so a like or download shows within it, and the catalogue's pictures are
// neither read nor copied anew for a count. What is
// kept is shared, never copied, and there is one of each kind: the catalogue carries
// every package picture, and every get_block.php request, whatever id it names, is
// answered from the same one. The whole is bounded in bytes; a body larger than the
// bound is built for its request and not kept.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "service/http/catalogue_pages.h"

namespace pondrix::content {

using SharedBody = std::shared_ptr<const std::string>;
using SharedCatalogue = std::shared_ptr<const CataloguePages>;

enum class CachedReply { kCatalogue, kCounters, kOpenQuestions };
inline constexpr size_t kCachedReplyKinds = 3;

// A few times the catalogue of a large service; beyond it the service still answers
// rightly, building what it needs for each request.
inline constexpr size_t kReplyCacheBytes = 256u << 20;

// How old the counts in a kept reply may grow before they are read again.
inline constexpr std::chrono::milliseconds kCountsRefresh{1000};

using ReadCounts = std::function<std::vector<CounterRecord>()>;

class ReplyCache {
 public:
  explicit ReplyCache(size_t max_bytes = kReplyCacheBytes,
                      std::chrono::milliseconds counts_refresh = kCountsRefresh)
      : max_bytes_(max_bytes), counts_refresh_(counts_refresh) {}

  // The kept item at version, or build()'s, then kept if it fits. version must be read
  // before build() reads the store, so that what is kept is at least as new as its tag.
  // The counters' body is built again, at the same version, once its counts are older
  // than the refresh.
  SharedBody body(CachedReply reply, uint64_t version, const std::function<std::string()>& build);
  // The same, and at the same version a catalogue whose counts are older than the
  // refresh takes read_counts() into a copy of itself (kept only when they changed).
  SharedCatalogue catalogue(uint64_t version, const std::function<CataloguePages()>& build,
                            const ReadCounts& read_counts);

  // The item of a kind kept now, whatever its version and however old its counts;
  // nullptr when none is: what is answered while the store cannot be reached.
  SharedBody last_body(CachedReply reply) const;
  SharedCatalogue last_catalogue() const;

  size_t bytes() const;  // held by the cache now

 private:
  using Clock = std::chrono::steady_clock;

  struct Entry {
    uint64_t version = 0;
    std::shared_ptr<const void> item;
    size_t bytes = 0;
    Clock::time_point counted_at;  // when the counts it holds were read
  };

  // What a kept item at version is good for now.
  enum class Found { kNothing, kCountsOld, kFresh };

  template <class Item, class Build, class SizeOf>
  std::shared_ptr<const Item> kept_or_built(CachedReply reply, uint64_t version, const Build& build,
                                            const SizeOf& size_of);
  Found find(CachedReply reply, uint64_t version, std::shared_ptr<const void>& item);
  void keep(CachedReply reply, Entry entry);
  SharedCatalogue refreshed(const SharedCatalogue& kept, uint64_t version,
                            const ReadCounts& read_counts);
  std::shared_ptr<const void> last(CachedReply reply) const;

  const size_t max_bytes_;
  const std::chrono::milliseconds counts_refresh_;
  mutable std::mutex mutex_;
  std::map<CachedReply, Entry> entries_;
  size_t bytes_ = 0;
  std::array<std::mutex, kCachedReplyKinds> building_;  // one build of each kind at a time
};

}  // namespace pondrix::content
