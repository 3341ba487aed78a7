#pragma once
// SQLite's errors as the store's own: a lock not had in time is StoreBusy, anything
// else StoreError.

#include <SQLiteCpp/Exception.h>

namespace pondrix::content {

[[noreturn]] void throw_store_failure(const SQLite::Exception& e);

}  // namespace pondrix::content
