#pragma once
// Bodies of the read endpoints kept between requests. Each is tagged with the store
// version it was built at and is given out again only while the store still reports
// that version, so a committed like, download or publication is never hidden. What is
// kept is shared, never copied, and there is one of each kind: the catalogue carries
// every package picture, and every get_block.php request, whatever id it names, is
// answered from the same one. The whole is bounded in bytes; a body larger than the
// bound is built for its request and not kept.

#include <array>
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

// A few times the catalogue of a large service; beyond it the service still answers
// rightly, building what it needs for each request.
inline constexpr size_t kReplyCacheBytes = 256u << 20;

class ReplyCache {
 public:
  explicit ReplyCache(size_t max_bytes = kReplyCacheBytes) : max_bytes_(max_bytes) {}

  // The kept item at version, or build()'s, then kept if it fits. version must be read
  // before build() reads the store, so that what is kept is at least as new as its tag.
  SharedBody body(CachedReply reply, uint64_t version, const std::function<std::string()>& build);
  SharedCatalogue catalogue(uint64_t version, const std::function<CataloguePages()>& build);

  size_t bytes() const;  // held by the cache now

 private:
  struct Entry {
    uint64_t version = 0;
    std::shared_ptr<const void> item;
    size_t bytes = 0;
  };

  template <class Item, class Build, class SizeOf>
  std::shared_ptr<const Item> kept_or_built(CachedReply reply, uint64_t version, const Build& build,
                                            const SizeOf& size_of);
  std::shared_ptr<const void> find(CachedReply reply, uint64_t version);
  void keep(CachedReply reply, Entry entry);

  const size_t max_bytes_;
  mutable std::mutex mutex_;
  std::map<CachedReply, Entry> entries_;
  size_t bytes_ = 0;
  std::array<std::mutex, 3> building_;  // one build of each kind at a time
};

}  // namespace pondrix::content
