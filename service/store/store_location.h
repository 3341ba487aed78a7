#pragma once
// Where the content store lives, as given by --store: "sqlite:PATH" for a file, or a
// PostgreSQL connection URI ("postgresql://…" or "postgres://…"). Without --store it
// is the SQLite file inside the data folder.

#include <string>
#include <string_view>

namespace pondrix::content {

enum class StoreKind { kSqlite, kPostgres };

struct StoreLocation {
  StoreKind kind = StoreKind::kSqlite;
  std::string target;  // the file for SQLite, the connection URI for PostgreSQL

  // Safe to print: a PostgreSQL URI's password is left out.
  std::string describe() const;
};

// Throws std::invalid_argument for any other form.
StoreLocation parse_store_location(std::string_view text);

}  // namespace pondrix::content
