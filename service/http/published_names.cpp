/*
 * Looks names up in an immutable set shared by pointer: mutex_ guards just the pointer and its
 * version, while building_, taken first, lets one store read run at a time.
 */
#include "service/http/published_names.h"

namespace pondrix::content {

std::shared_ptr<const PublishedNames::Names> PublishedNames::kept_at(uint64_t version) {
  std::lock_guard lock(mutex_);
  return names_ && version_ == version ? names_ : nullptr;
}

// Requests that come while the names are read wait for that read instead of each
// asking the store.
bool PublishedNames::contains(uint64_t version, std::string_view name,
                              const ReadNames& read_names) {
  std::shared_ptr<const Names> names = kept_at(version);
  if (!names) {
    std::lock_guard building(building_);
    // Asked again, since the thread that held building_ before may have stored this version
    // meanwhile.
    names = kept_at(version);
    if (!names) {
      const std::vector<std::string> read = read_names();
      names = std::make_shared<const Names>(read.begin(), read.end());
      // Locked after the read, so last_contained() never waits for the store.
      std::lock_guard lock(mutex_);
      version_ = version;
      names_ = names;
    }
  }
  return names->find(name) != names->end();
}

std::optional<bool> PublishedNames::last_contained(std::string_view name) {
  std::shared_ptr<const Names> names;
  {
    std::lock_guard lock(mutex_);
    names = names_;
  }
  if (!names) return std::nullopt;
  return names->find(name) != names->end();
}

}  // namespace pondrix::content
