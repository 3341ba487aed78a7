#pragma once
// The content store in one SQLite file. Writes of this process go one at a time, so
// the busy time-out only ever waits on other processes (the authoring tool); a lock
// not had in time is reported as busy, never dropped. Likes and downloads are written
// in groups by a CounterWriter. The store's version is a row of its own, moved on in
// the same transaction as every change a read can see, counts apart.

#include <filesystem>
#include <memory>
#include <mutex>

#include "service/store/content_store.h"
#include "service/store/counter_writer.h"
#include "service/store/store_options.h"

namespace pondrix::content {

class SqliteConnectionPool;

using SqliteStoreOptions = StoreOptions;

class SqliteContentStore final : public ContentStore {
 public:
  // Opens (and if need be creates) the database file; throws StoreError or StoreBusy.
  explicit SqliteContentStore(const std::filesystem::path& file, SqliteStoreOptions options = {});
  ~SqliteContentStore() override;

  uint64_t version() override;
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

  bool room_for_registrations() const;

  std::filesystem::path folder_;
  uint64_t registration_reserve_bytes_;
  bool read_only_;
  std::unique_ptr<SqliteConnectionPool> pool_;
  std::mutex write_mutex_;
  std::unique_ptr<CounterWriter> counter_writer_;  // last: stops before the pool goes
};

}  // namespace pondrix::content
