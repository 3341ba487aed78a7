#include "service/store/store_factory.h"

#include <filesystem>

#include "service/store/sqlite_content_store.h"

namespace pondrix::content {

std::unique_ptr<ContentStore> open_store(const StoreLocation& location,
                                         const StoreOptions& options) {
  switch (location.kind) {
    case StoreKind::kSqlite:
      return std::make_unique<SqliteContentStore>(location.target, options);
    case StoreKind::kPostgres:
      break;
  }
  throw StoreError("this build has no PostgreSQL store: " + location.describe());
}

bool store_exists(const StoreLocation& location) {
  if (location.kind != StoreKind::kSqlite) return true;
  std::error_code error;
  return std::filesystem::exists(location.target, error);
}

}  // namespace pondrix::content
