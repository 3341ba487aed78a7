#include "service/store/content_store.h"

#include <future>

namespace pondrix::content {
namespace {

bool count_and_wait(ContentStore& store, Counter counter, std::string_view name) {
  std::promise<CountResult> written;
  std::future<CountResult> result = written.get_future();
  store.count(counter, std::string(name), [&written](CountResult r) { written.set_value(r); });
  switch (result.get()) {
    case CountResult::kCounted:
      return true;
    case CountResult::kNoSuchPackage:
      return false;
    case CountResult::kBusy:
      throw StoreBusy("the counter could not be written in time");
    case CountResult::kFailed:
      break;
  }
  throw StoreError("the counter could not be written");
}

}  // namespace

bool ContentStore::add_like(std::string_view name) {
  return count_and_wait(*this, Counter::kLikes, name);
}

bool ContentStore::add_download(std::string_view name) {
  return count_and_wait(*this, Counter::kDownloads, name);
}

}  // namespace pondrix::content
