/*
 * Runs the content service inside the test process and lets a test publish packages to it and read
 * their counters. The constructor opens the store on the data folder, builds the routes over it
 * and starts the server on those routes. Publishing goes through the data folder, while the
 * counters are read from the store object.
 */
#include "tests/service/running_service.h"

#include <csignal>
#include <stdexcept>

#include "service/authoring/package_publisher.h"
#include "service/store/archive_files.h"

namespace pondrix::content::test {

ServerConfig test_server_config() {
  ServerConfig config;
  // Port 0 lets the system pick a free port, so several services can run at once; port() tells
  // which it became.
  config.port = 0;
  config.connection_timeout_s = 2;
  return config;
}

RunningService::RunningService(ServerConfig config, SqliteStoreOptions store_options,
                               std::filesystem::path app_root) {
  // A client that goes away while its reply is sent must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  store_ = std::make_unique<SqliteContentStore>(content_database(data()), store_options);
  routes_ = std::make_unique<ContentRoutes>(*store_, canonical_files_root(data()),
                                            RegistrationLimitConfig{}, std::move(app_root));
  // Built last and declared last, so on destruction the server goes before the routes and the
  // store it depends on.
  server_ = std::make_unique<ContentServer>(config, *routes_);
}

RunningService::~RunningService() = default;

int64_t RunningService::publish(const FolderRecipe& recipe) {
  const std::filesystem::path source = sources_ / recipe.name;
  write_author_folder(source, recipe);
  const PublishOutcome outcome = add_package(data(), source);
  if (!outcome.ok()) throw std::runtime_error("not published: " + outcome.problems.front());
  return outcome.id;
}

int64_t RunningService::likes_of(const std::string& name) {
  for (const CounterRecord& counter : store_->counters()) {
    if (counter.name == name) return counter.likes;
  }
  throw std::runtime_error("no package " + name);
}

int64_t RunningService::downloads_of(const std::string& name) {
  store_->flush_downloads();
  for (const CounterRecord& counter : store_->counters()) {
    if (counter.name == name) return counter.downloads;
  }
  throw std::runtime_error("no package " + name);
}

}  // namespace pondrix::content::test
