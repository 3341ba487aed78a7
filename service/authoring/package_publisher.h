#pragma once
// Publishes an author's folder into a data folder: DATA/content.sqlite gets the
// catalogue row, DATA/files/<name>/ the index archive and one archive per question.
// Everything is built in a staging folder inside DATA/files and moved into place in
// the same transaction that inserts the row, so a failure leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "service/authoring/author_folder.h"
#include "service/store/content_store.h"
#include "service/store/store_location.h"

namespace pondrix::content {

struct PublishOutcome {
  int64_t id = 0;                     // the new package's id, when published
  std::vector<std::string> problems;  // one message per problem; empty when published
  bool ok() const { return problems.empty(); }
};

// The published layout of a data folder.
std::filesystem::path content_database(const std::filesystem::path& data_dir);
std::filesystem::path files_folder(const std::filesystem::path& data_dir);

// Publishes a folder that check_author_folder passed.
PublishOutcome publish_checked_package(const AuthorPackage& package,
                                       const std::filesystem::path& data_dir, ContentStore& store);

// Checks the folder, and only when it passes opens the store (the data folder's own
// SQLite file without store_location) and publishes: a refused folder leaves the data
// folder and the store exactly as they were.
PublishOutcome add_package(const std::filesystem::path& data_dir,
                           const std::filesystem::path& source,
                           const std::optional<StoreLocation>& store_location = std::nullopt);

}  // namespace pondrix::content
