#include "service/store/store_location.h"

#include <stdexcept>

namespace pondrix::content {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr std::string_view kPostgresSchemes[] = {"postgresql://", "postgres://"};

bool is_postgres_uri(std::string_view text) {
  for (std::string_view scheme : kPostgresSchemes) {
    if (text.starts_with(scheme)) return true;
  }
  return false;
}

// "postgresql://user:secret@host/db" → "postgresql://user:***@host/db".
std::string without_password(const std::string& uri) {
  const size_t authority = uri.find("://") + 3;
  const size_t at = uri.find('@', authority);
  const size_t slash = uri.find('/', authority);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return uri;
  const size_t colon = uri.find(':', authority);
  if (colon == std::string::npos || colon > at) return uri;
  return uri.substr(0, colon + 1) + "***" + uri.substr(at);
}

}  // namespace

std::string StoreLocation::describe() const {
  if (kind == StoreKind::kSqlite) return std::string(kSqlitePrefix) + target;
  return without_password(target);
}

StoreLocation parse_store_location(std::string_view text) {
  if (text.starts_with(kSqlitePrefix)) {
    const std::string_view file = text.substr(kSqlitePrefix.size());
    if (file.empty()) throw std::invalid_argument("--store sqlite: needs a file after the colon");
    return {StoreKind::kSqlite, std::string(file)};
  }
  if (is_postgres_uri(text)) return {StoreKind::kPostgres, std::string(text)};
  throw std::invalid_argument("--store takes sqlite:PATH or a postgresql:// URI, not \"" +
                              std::string(text) + "\"");
}

}  // namespace pondrix::content
