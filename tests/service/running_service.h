#pragma once
// The content service as the tests meet it: a data folder of its own, the real SQLite
// store, and the real HTTP server on 127.0.0.1 with an ephemeral port.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/http/content_routes.h"
#include "service/http/content_server.h"
#include "service/store/sqlite_content_store.h"
#include "tests/service/author_folder_builder.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {

// Settings that keep the hostile-client tests short: a stalled connection is closed
// after two seconds.
ServerConfig test_server_config();

class RunningService {
 public:
  // `app_root`: a browser app folder to serve at /app/ (none when empty).
  explicit RunningService(ServerConfig config = test_server_config(),
                          SqliteStoreOptions store_options = {},
                          std::filesystem::path app_root = {});
  ~RunningService();

  uint16_t port() const { return server_->port(); }
  const std::filesystem::path& data() const { return data_.path(); }
  ContentStore& store() { return *store_; }
  const ContentRoutes& routes() const { return *routes_; }

  // Publishes a folder made from recipe with the authoring tool; returns the id.
  int64_t publish(const FolderRecipe& recipe);
  // The author's folder publish() made for a package.
  std::filesystem::path source(const std::string& name) const { return sources_ / name; }

  int64_t likes_of(const std::string& name);
  // As stored, once the downloads tallied so far are written (when the store takes them).
  int64_t downloads_of(const std::string& name);

 private:
  px::test::TempDir data_;
  px::test::TempDir sources_;
  std::unique_ptr<SqliteContentStore> store_;
  std::unique_ptr<ContentRoutes> routes_;
  std::unique_ptr<ContentServer> server_;
};

}  // namespace pondrix::content::test
