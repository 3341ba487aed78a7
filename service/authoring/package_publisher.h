#pragma once
// Publishes an author's folder into a data folder: DATA/content.sqlite gets the
// catalogue row, DATA/files/<name>/ the index archive and one archive per question.
// Everything is built in a staging folder inside DATA/files and moved into place in
// the same transaction that inserts the row, so a failure leaves nothing behind. An
// update builds the same way and exchanges its folder for the published one in the
// transaction that changes the row (version_placement.h): a failure leaves the
// published version whole.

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
  int64_t id = 0;                     // the package's id, when published
  int64_t version = 0;                // the version published
  std::vector<std::string> problems;  // one message per problem; empty when published
  std::string name;                   // the package's, when published
  bool ok() const { return problems.empty(); }
};

// The published layout of a data folder.
std::filesystem::path content_database(const std::filesystem::path& data_dir);
std::filesystem::path files_folder(const std::filesystem::path& data_dir);

// Publishes a folder that check_author_folder passed.
PublishOutcome publish_checked_package(const AuthorPackage& package,
                                       const std::filesystem::path& data_dir, ContentStore& store);
// Publishes a checked folder as the new version of the package of its name, which may
// be unpublished: same name and id, counts kept, listed or hidden as it was.
PublishOutcome update_checked_package(const AuthorPackage& package,
                                      const std::filesystem::path& data_dir, ContentStore& store);

// Checks the folder, and only when it passes opens the store (the data folder's own
// SQLite file without store_location) and publishes: a refused folder leaves the data
// folder and the store exactly as they were.
PublishOutcome add_package(const std::filesystem::path& data_dir,
                           const std::filesystem::path& source,
                           const std::optional<StoreLocation>& store_location = std::nullopt);
// The same for update_checked_package.
PublishOutcome update_package(const std::filesystem::path& data_dir,
                              const std::filesystem::path& source,
                              const std::optional<StoreLocation>& store_location = std::nullopt);

}  // namespace pondrix::content
