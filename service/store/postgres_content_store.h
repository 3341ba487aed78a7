#pragma once
// The content store in a PostgreSQL database, shared by any number of service
// processes. Likes and downloads are written in groups by a CounterWriter, each one a
// single "n = n + k" statement; a like is answered only once the group's commit is on
// disk. The store's version is a row moved on in the transaction of each change a read
// can see, counts apart, so every process's reply cache sees every other's writes.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "service/store/content_store.h"
#include "service/store/counter_writer.h"
#include "service/store/postgres_connection_pool.h"
#include "service/store/postgres_version_listener.h"
#include "service/store/store_options.h"

namespace pondrix::content {

class PostgresContentStore final : public ContentStore {
 public:
  // Connects, creating or upgrading the tables; throws StoreError or StoreBusy.
  PostgresContentStore(const std::string& uri, const StoreOptions& options = {});
  ~PostgresContentStore() override;

  uint64_t version() override;
  uint64_t recent_version() override;
  std::vector<PackageRecord> active_packages_after(std::optional<int64_t> after_id) override;
  std::vector<PackageRecord> all_packages() override;
  std::vector<CounterRecord> counters() override;
  void count(Counter counter, std::string name, CountDone done) override;
  void tally_download(std::string_view name) override;
  bool flush_downloads() override;
  bool set_active(std::string_view name, bool active) override;
  bool unpublish(std::string_view name) override;
  int64_t publish_package(const NewPackage& package,
                          const std::function<void()>& place_files) override;
  int64_t update_package(const NewPackage& package,
                         const std::function<void(int64_t version)>& place_files) override;
  std::optional<std::string> name_taken_by(std::string_view name) override;
  std::vector<std::string> package_names() override;
  std::vector<OpenQuestion> open_questions() override;
  int64_t add_open_question(std::string_view question, std::string_view status) override;
  bool save_registration(const DeviceRegistration& registration) override;
  void while_publications_held(const std::function<void(const PublishedVersions&)>& body) override;
  StoreSnapshot snapshot() override;
  SnapshotFigures import_snapshot(const StoreSnapshot& snapshot) override;

 private:
  std::vector<CountResult> write_counts(const std::vector<PendingCount>& group);
  std::vector<PackageRecord> packages(const std::string& where,
                                      const std::vector<std::optional<std::string>>& params);

  // Run after the commit of each write that moved the version.
  void moved_version();

  const std::string uri_;
  const int lock_timeout_ms_;
  PgConnectionPool pool_;
  bool read_only_;
  std::once_flag listener_started_;
  std::unique_ptr<PgVersionListener> listener_;  // started by the first recent_version()
  std::atomic<PgVersionListener*> started_listener_{nullptr};
  std::unique_ptr<CounterWriter> counter_writer_;  // last: stops before the pool goes
};

}  // namespace pondrix::content
