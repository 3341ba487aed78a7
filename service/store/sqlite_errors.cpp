#include "service/store/sqlite_errors.h"

#include <sqlite3.h>

#include <string>

#include "service/store/content_store.h"

namespace pondrix::content {

void throw_store_failure(const SQLite::Exception& e) {
  const int code = e.getErrorCode();
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    throw StoreBusy(std::string("database busy: ") + e.what());
  }
  throw StoreError(std::string("database error: ") + e.what());
}

}  // namespace pondrix::content
