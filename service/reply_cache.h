#pragma once
// Bodies of the read endpoints kept between requests. Each is tagged with the store
// version it was built at and is given out again only while the store still reports
// that version, so a committed like, download or publication is never hidden. A kept
// body is shared, never copied: the catalogue carries every package picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace pondrix::content {

using SharedBody = std::shared_ptr<const std::string>;

enum class CachedReply { kCatalogue, kCounters, kOpenQuestions };

class ReplyCache {
 public:
  // The body for (reply, argument) at version: the kept one, or build()'s, then kept.
  // version must be read before build() reads the store, so that what is kept is at
  // least as new as its tag.
  SharedBody get(CachedReply reply, int64_t argument, uint64_t version,
                 const std::function<std::string()>& build);

 private:
  struct Entry {
    uint64_t version = 0;
    SharedBody body;
  };
  using Key = std::pair<CachedReply, int64_t>;

  std::mutex mutex_;
  std::map<Key, Entry> entries_;
};

}  // namespace pondrix::content
