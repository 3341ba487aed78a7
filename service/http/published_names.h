#pragma once
// The names of the packages whose archives go out, kept per store version as the
// cached replies are: an archive request then asks the store nothing but the version.
// A publication, the only change that adds a name, moves the version, so a name shows
// as soon as the version says it is committed; until then its archives stay hidden,
// as an interrupted publication's files must.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content {

using ReadNames = std::function<std::vector<std::string>()>;

class PublishedNames {
 public:
  // Whether name is exactly one package's name at version. read_names() is asked once
  // a version, and must read the store after version was read.
  bool contains(uint64_t version, std::string_view name, const ReadNames& read_names);
  // Whether name was among the names last read, whatever their version; nothing when
  // none were read yet. For a store that cannot be asked.
  std::optional<bool> last_contained(std::string_view name);

 private:
  using Names = std::set<std::string, std::less<>>;

  std::shared_ptr<const Names> kept_at(uint64_t version);

  std::mutex mutex_;
  uint64_t version_ = 0;
  std::shared_ptr<const Names> names_;  // none until first asked
  std::mutex building_;                 // one read of the store at a time
};

}  // namespace pondrix::content
