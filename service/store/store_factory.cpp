#include "service/store/store_factory.h"

#include <filesystem>

#include "service/store/postgres_content_store.h"
#include "service/store/sqlite_content_store.h"

namespace pondrix::content {

std::unique_ptr<ContentStore> open_store(const StoreLocation& location,
                                         const StoreOptions& options) {
  switch (location.kind) {
    case StoreKind::kSqlite:
      return std::make_unique<SqliteContentStore>(location.target, options);
    case StoreKind::kPostgres:
      return std::make_unique<PostgresContentStore>(location.target, options);
  }
  throw StoreError("unknown store: " + location.describe());
}

bool store_exists(const StoreLocation& location) {
  if (location.kind != StoreKind::kSqlite) return true;
  std::error_code error;
  return std::filesystem::exists(location.target, error);
}

}  // namespace pondrix::content
