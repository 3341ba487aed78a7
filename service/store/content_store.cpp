/*
 * Turns the store's callback counting into calls that block and answer by return value or
 * exception, and builds the shared answer for a group of counts that failed together.
 */
#include "service/store/content_store.h"

#include <chrono>
#include <future>

#include "service/failure_log.h"

namespace pondrix::content {

std::vector<CountResult> counts_not_written(size_t size, CountResult why, const char* detail) {
  const std::string line = std::to_string(size) + " counts not written: " + detail;
  switch (why) {
    case CountResult::kBusy:
      log_failure(LogLevel::warning, "store busy", line);
      break;
    case CountResult::kUnreachable:
      log_failure(LogLevel::error, "store unreachable", line);
      break;
    default:
      log_failure(LogLevel::error, "store error", line);
  }
  // One result per request, as CounterWriter pairs them by index: size 3 with kBusy logs one
  // warning and returns three kBusy.
  return std::vector<CountResult>(size, why);
}

int64_t unix_now() {
  // The cast drops the fraction: 1999 ms after the epoch gives 1.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

bool count_and_wait(ContentStore& store, Counter counter, std::string_view name) {
  std::promise<CountResult> written;
  std::future<CountResult> result = written.get_future();
  // The callback must run exactly once: if it never ran, get() would block for good, and a second
  // set_value would throw.
  store.count(counter, std::string(name), [&written](CountResult r) { written.set_value(r); });
  switch (result.get()) {
    case CountResult::kCounted:
      return true;
    case CountResult::kNoSuchPackage:
      return false;
    case CountResult::kBusy:
      throw StoreBusy("the counter could not be written in time");
    // StoreUnreachable is also a StoreError, so a caller that tells them apart must catch it
    // first.
    case CountResult::kUnreachable:
      throw StoreUnreachable("the counter could not be written: the store cannot be reached");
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
