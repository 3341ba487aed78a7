#include "service/store/sqlite_content_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>

#include "service/store/sqlite_connection_pool.h"
#include "service/store/sqlite_errors.h"
#include "service/store/store_schema.h"
#include "service/store/store_snapshot.h"

namespace pondrix::content {
namespace {

// Ids 1 and 2 are the app's own seed rows, so published packages start above them.
constexpr int64_t kLastSeedId = 2;

constexpr const char* kPackageColumns =
    "SELECT p.id, p.name, p.img, COALESCE(c.likes, 0), COALESCE(c.downloads, 0), p.active, "
    "p.questions, p.unpublished, p.version FROM package p "
    "LEFT JOIN package_count c ON c.package_id = p.id";

// ?2 more likes or downloads; a package without its counter row yet gets one. Nothing
// is written for a name that no package has.
constexpr const char* kCountLike =
    "INSERT INTO package_count (package_id, likes) SELECT id, ?2 FROM package WHERE name = ?1 "
    "ON CONFLICT (package_id) DO UPDATE SET likes = likes + ?2";
constexpr const char* kCountDownload =
    "INSERT INTO package_count (package_id, downloads) SELECT id, ?2 FROM package "
    "WHERE name = ?1 ON CONFLICT (package_id) DO UPDATE SET downloads = downloads + ?2";

// Names hold ASCII letters only, for which NOCASE is exactly a comparison without
// regard to case. The exact name comes first, should a file published before names
// were compared this way hold two that differ only in case.
constexpr const char* kNameTakenBy =
    "SELECT name FROM package WHERE name = ?1 COLLATE NOCASE ORDER BY name = ?1 DESC LIMIT 1";

// Moves the store's version on; run inside the transaction of the change it marks.
constexpr const char* kBumpVersion = "UPDATE store_version SET version = version + 1";

PackageRecord read_package(SQLite::Statement& row) {
  PackageRecord record;
  record.id = row.getColumn(0).getInt64();
  record.name = row.getColumn(1).getString();
  record.img_base64 = row.getColumn(2).getString();
  record.likes = row.getColumn(3).getInt64();
  record.downloads = row.getColumn(4).getInt64();
  record.active = row.getColumn(5).getInt() == 1;
  record.questions = row.getColumn(6).getInt();
  record.unpublished = row.getColumn(7).getInt() == 1;
  record.version = row.getColumn(8).getInt64();
  return record;
}

std::vector<PackageRecord> read_packages(SQLite::Statement& query) {
  std::vector<PackageRecord> records;
  while (query.executeStep()) records.push_back(read_package(query));
  return records;
}

// Call it inside the immediate transaction that inserts the row, or two publishers could be given
// the same id. An empty table gives max(0, 2) + 1 = 3; a highest id of 7 gives 8. Unpublished
// packages keep their rows, so their ids count too.
int64_t next_package_id(SQLite::Database& db) {
  const int64_t last = db.execAndGet("SELECT COALESCE(MAX(id), 0) FROM package").getInt64();
  return std::max(last, kLastSeedId) + 1;
}

// Runs one store operation, turning SQLite's exceptions into the store's own.
template <typename Operation>
auto guarded(Operation&& operation) {
  try {
    // Only SQLite's exceptions are converted; a StoreError thrown by the operation itself, such as
    // a name already taken, passes through unchanged.
    return operation();
  } catch (const SQLite::Exception& e) {
    throw_store_failure(e);
  }
}

}  // namespace

SqliteContentStore::SqliteContentStore(const std::filesystem::path& file,
                                       SqliteStoreOptions options)
    : folder_(std::filesystem::absolute(file).parent_path()),
      registration_reserve_bytes_(options.registration_reserve_bytes),
      read_only_(options.read_only),
      pool_(std::make_unique<SqliteConnectionPool>(file, options.busy_timeout_ms,
                                                   options.read_only)) {
  {
    // The inner block gives this connection back before the counter writer is made, leaving it
    // idle in the pool for the first request.
    auto lease = pool_->acquire();
    try {
      guarded([&] {
        ensure_schema(lease.db());
        return 0;
      });
    } catch (const StoreError& e) {
      // Adds the file's path, which the error from the schema step need not carry.
      throw StoreError(file.generic_string() + ": " + e.what());
    }
  }
  // Made last, because its callback runs write_counts, which needs the pool and the tables set up
  // above.
  counter_writer_ = std::make_unique<CounterWriter>(
      [this](const std::vector<PendingCount>& group) { return write_counts(group); },
      std::chrono::milliseconds(options.downloads_flush_ms));
}

SqliteContentStore::~SqliteContentStore() = default;

uint64_t SqliteContentStore::version() {
  // Taken outside guarded because the pool converts its own errors when it opens a connection.
  // Declared before the lambda runs, the lease also outlives the cached statement used in it.
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query = lease.statement("SELECT version FROM store_version");
    // A store without a version row reads as version 0.
    const uint64_t version = query.executeStep() ? query.getColumn(0).getInt64() : 0;
    query.reset();  // ends the read transaction
    return version;
  });
}

std::vector<PackageRecord> SqliteContentStore::active_packages_after(
    std::optional<int64_t> after_id) {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query =
        lease.statement(std::string(kPackageColumns) +
                        " WHERE p.active = 1 AND p.unpublished = 0 AND p.id > ? ORDER BY p.id");
    // Without after_id the bound is the smallest 64-bit integer, so the same cached statement
    // serves both the full list and a continuation. The comparison is strict: after 5, the list
    // starts at the next higher id.
    query.bind(1, after_id.value_or(INT64_MIN));
    return read_packages(query);
  });
}

// Inactive and unpublished packages are included; callers tell them apart by the record's flags.
std::vector<PackageRecord> SqliteContentStore::all_packages() {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query = lease.statement(std::string(kPackageColumns) + " ORDER BY p.id");
    return read_packages(query);
  });
}

std::vector<CounterRecord> SqliteContentStore::counters() {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query = lease.statement(
        "SELECT p.name, COALESCE(c.likes, 0), COALESCE(c.downloads, 0), p.version FROM package p "
        "LEFT JOIN package_count c ON c.package_id = p.id WHERE p.unpublished = 0 ORDER BY p.id");
    std::vector<CounterRecord> records;
    while (query.executeStep()) {
      records.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64(),
                         query.getColumn(2).getInt64(), query.getColumn(3).getInt64()});
    }
    return records;
  });
}

// Writes nothing itself: the request waits with the counter writer until a group reaches
// write_counts.
void SqliteContentStore::count(Counter counter, std::string name, CountDone done) {
  counter_writer_->add(counter, std::move(name), std::move(done));
}

void SqliteContentStore::tally_download(std::string_view name) {
  // A read-only store drops the tally without an error, since its connections could not write it.
  if (!read_only_) counter_writer_->tally(name);
}

bool SqliteContentStore::flush_downloads() {
  return counter_writer_->flush_tallies();
}

std::vector<CountResult> SqliteContentStore::write_counts(const std::vector<PendingCount>& group) {
  try {
    std::lock_guard lock(write_mutex_);
    auto lease = pool_->acquire();
    SQLite::Database& db = lease.db();
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement& likes = lease.statement(kCountLike);
    SQLite::Statement& downloads = lease.statement(kCountDownload);
    std::vector<CountResult> results;
    for (const PendingCount& pending : group) {
      SQLite::Statement& update = pending.counter == Counter::kLikes ? likes : downloads;
      update.bind(1, pending.name);
      update.bind(2, pending.amount);
      results.push_back(update.exec() == 1 ? CountResult::kCounted : CountResult::kNoSuchPackage);
      update.reset();
    }
    transaction.commit();
    return results;
  } catch (const SQLite::Exception& e) {
    const int code = e.getErrorCode();
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return counts_not_written(group.size(), busy ? CountResult::kBusy : CountResult::kFailed,
                              e.what());
  } catch (const StoreBusy& e) {
    return counts_not_written(group.size(), CountResult::kBusy, e.what());
  } catch (const std::exception& e) {
    return counts_not_written(group.size(), CountResult::kFailed, e.what());
  }
}

bool SqliteContentStore::set_active(std::string_view name, bool active) {
  // The mutex comes before the lease, so a waiting writer does not hold a connection, and the
  // connection is back in the pool before the next writer starts.
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  return guarded([&] {
    // IMMEDIATE takes the write lock at the start, so waiting for another process happens here and
    // not halfway through the change.
    SQLite::Transaction transaction(lease.db(), SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(lease.db(),
                             "UPDATE package SET active = ? WHERE name = ? AND unpublished = 0");
    update.bind(1, active ? 1 : 0);
    update.bind(2, std::string(name));
    // SQLite counts matched rows, even those whose value stays the same. True therefore means that
    // a published package has this name, not that its flag was different before.
    const bool changed = update.exec() == 1;
    lease.db().exec(kBumpVersion);
    transaction.commit();
    return changed;
  });
}

bool SqliteContentStore::unpublish(std::string_view name) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Transaction transaction(lease.db(), SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(
        lease.db(), "UPDATE package SET unpublished = 1 WHERE name = ? AND unpublished = 0");
    update.bind(1, std::string(name));
    // Leaving without a commit rolls the transaction back, so an unknown name or a second call for
    // the same one does not move the version.
    if (update.exec() != 1) return false;
    lease.db().exec(kBumpVersion);
    transaction.commit();
    return true;
  });
}

int64_t SqliteContentStore::publish_package(const NewPackage& package,
                                            const std::function<void()>& place_files) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  SQLite::Database& db = lease.db();
  return guarded([&] {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement taken(db, kNameTakenBy);
    taken.bind(1, package.name);
    if (taken.executeStep()) {
      throw StoreError("a package named \"" + taken.getColumn(0).getString() +
                       "\" is already published");
    }
    const int64_t id = next_package_id(db);
    SQLite::Statement insert(db,
                             "INSERT INTO package (id, name, img, active, questions, version) "
                             "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, id);
    insert.bind(2, package.name);
    insert.bind(3, package.img_base64);
    insert.bind(4, package.active ? 1 : 0);
    insert.bind(5, package.questions);
    insert.bind(6, package.version);
    insert.exec();
    SQLite::Statement counts(db, "INSERT INTO package_count (package_id) VALUES (?)");
    counts.bind(1, id);
    counts.exec();
    db.exec(kBumpVersion);
    place_files();
    transaction.commit();
    return id;
  });
}

int64_t SqliteContentStore::update_package(
    const NewPackage& package, const std::function<void(int64_t version)>& place_files) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  SQLite::Database& db = lease.db();
  return guarded([&] {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement published(db, "SELECT id, version FROM package WHERE name = ?");
    published.bind(1, package.name);
    if (!published.executeStep()) {
      throw StoreError("no package named \"" + package.name + "\" is published");
    }
    const int64_t id = published.getColumn(0).getInt64();
    const int64_t version = std::max(package.version, published.getColumn(1).getInt64() + 1);
    SQLite::Statement update(db,
                             "UPDATE package SET img = ?, questions = ?, version = ?, "
                             "unpublished = 0 WHERE id = ?");
    update.bind(1, package.img_base64);
    update.bind(2, package.questions);
    update.bind(3, version);
    update.bind(4, id);
    update.exec();
    db.exec(kBumpVersion);
    place_files(version);
    transaction.commit();
    return id;
  });
}

// The answer can be out of date by the time the caller uses it, as no write lock is held;
// publish_package asks again inside its transaction. The statement is left on its row and is reset
// when the lease ends.
std::optional<std::string> SqliteContentStore::name_taken_by(std::string_view name) {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query = lease.statement(kNameTakenBy);
    query.bind(1, std::string(name));
    return query.executeStep() ? std::optional(query.getColumn(0).getString()) : std::nullopt;
  });
}

// Names of inactive and unpublished packages are included.
std::vector<std::string> SqliteContentStore::package_names() {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query = lease.statement("SELECT name FROM package ORDER BY id");
    std::vector<std::string> names;
    while (query.executeStep()) names.push_back(query.getColumn(0).getString());
    query.reset();
    return names;
  });
}

std::vector<OpenQuestion> SqliteContentStore::open_questions() {
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Statement& query =
        lease.statement("SELECT id, question, status FROM open_question ORDER BY id");
    std::vector<OpenQuestion> records;
    while (query.executeStep()) {
      records.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                         query.getColumn(2).getString()});
    }
    return records;
  });
}

int64_t SqliteContentStore::add_open_question(std::string_view question, std::string_view status) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  return guarded([&] {
    SQLite::Transaction transaction(lease.db(), SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(lease.db(),
                             "INSERT INTO open_question (question, status) VALUES (?, ?)");
    insert.bind(1, std::string(question));
    insert.bind(2, std::string(status));
    insert.exec();
    // SQLite keeps this value per connection, so inserts made through other connections cannot
    // change it.
    const int64_t id = lease.db().getLastInsertRowid();
    lease.db().exec(kBumpVersion);
    transaction.commit();
    return id;
  });
}

bool SqliteContentStore::room_for_registrations() const {
  struct statvfs disk {};
  if (::statvfs(folder_.c_str(), &disk) != 0) return true;  // unknown: let SQLite tell
  // Widened before multiplying so that large disks do not overflow a narrower type. With 1000
  // available blocks of 4096 bytes this is 4,096,000: a reserve of 4,000,000 leaves room, one of
  // 5,000,000 does not.
  const uint64_t free_bytes = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
  return free_bytes >= registration_reserve_bytes_;
}

bool SqliteContentStore::save_registration(const DeviceRegistration& registration) {
  // Checked before any lock is taken, so a refusal costs no wait. False means nothing was written;
  // database errors are thrown instead.
  if (!room_for_registrations()) return false;
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  return guarded([&] {
    // A single statement is its own transaction in SQLite, so none is opened here. A device that
    // registers again overwrites its row, found by hwid, and does not add another.
    SQLite::Statement upsert(lease.db(), R"sql(
      INSERT INTO device_registration
        (hwid, application, push_token, language, timezone, device_type, updated_at)
      VALUES (?, ?, ?, ?, ?, ?, ?)
      ON CONFLICT (hwid) DO UPDATE SET
        application = excluded.application, push_token = excluded.push_token,
        language = excluded.language, timezone = excluded.timezone,
        device_type = excluded.device_type, updated_at = excluded.updated_at)sql");
    upsert.bind(1, registration.hwid);
    upsert.bind(2, registration.application);
    upsert.bind(3, registration.push_token);
    upsert.bind(4, registration.language);
    upsert.bind(5, registration.timezone);
    upsert.bind(6, registration.device_type);
    // The time comes from this machine's clock at the save, and a repeated registration renews it.
    upsert.bind(7, unix_now());
    upsert.exec();
    return true;
  });
}

}  // namespace pondrix::content

namespace pondrix::content {

// Publications commit under SQLite's write lock, which an immediate transaction holds.
void SqliteContentStore::while_publications_held(
    const std::function<void(const PublishedVersions&)>& body) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  guarded([&] {
    SQLite::Transaction held(lease.db(), SQLite::TransactionBehavior::IMMEDIATE);
    PublishedVersions published;
    SQLite::Statement query(lease.db(), "SELECT name, version FROM package");
    while (query.executeStep())
      published.emplace(query.getColumn(0).getString(), query.getColumn(1).getInt64());
    body(published);
    return 0;
  });
}

}  // namespace pondrix::content

namespace pondrix::content {

StoreSnapshot SqliteContentStore::snapshot() {
  auto lease = pool_->acquire();
  SQLite::Database& db = lease.db();
  return guarded([&] {
    // One read transaction covers the three queries, so they show the same state even if a writer
    // commits between them. DEFERRED takes no write lock, and the first SELECT fixes the state
    // that is read.
    SQLite::Transaction reading(db, SQLite::TransactionBehavior::DEFERRED);
    StoreSnapshot snapshot;
    SQLite::Statement packages(db, std::string(kPackageColumns) + " ORDER BY p.id");
    snapshot.packages = read_packages(packages);
    SQLite::Statement questions(db, "SELECT id, question, status FROM open_question ORDER BY id");
    while (questions.executeStep()) {
      snapshot.open_questions.push_back({questions.getColumn(0).getInt64(),
                                         questions.getColumn(1).getString(),
                                         questions.getColumn(2).getString()});
    }
    // The columns follow the order in which the braces below fill the registration, with hwid
    // fourth, not the order used by the inserts.
    SQLite::Statement registrations(
        db,
        "SELECT application, push_token, language, hwid, timezone, device_type, updated_at "
        "FROM device_registration ORDER BY hwid");
    while (registrations.executeStep()) {
      snapshot.registrations.push_back(
          {{registrations.getColumn(0).getString(), registrations.getColumn(1).getString(),
            registrations.getColumn(2).getString(), registrations.getColumn(3).getString(),
            registrations.getColumn(4).getInt64(), registrations.getColumn(5).getInt()},
           registrations.getColumn(6).getInt64()});
    }
    return snapshot;
  });
}

SnapshotFigures SqliteContentStore::import_snapshot(const StoreSnapshot& snapshot) {
  std::lock_guard lock(write_mutex_);
  auto lease = pool_->acquire();
  SQLite::Database& db = lease.db();
  const auto stored_figures = [&db] {
    SQLite::Statement figures(db, kStoredFigures);
    figures.executeStep();
    return SnapshotFigures{static_cast<size_t>(figures.getColumn(0).getInt64()),
                           figures.getColumn(1).getInt64(), figures.getColumn(2).getInt64(),
                           static_cast<size_t>(figures.getColumn(3).getInt64()),
                           static_cast<size_t>(figures.getColumn(4).getInt64())};
  };
  return guarded([&] {
    // IMMEDIATE: no other writer comes between the check and the commit.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    refuse_unless_empty(stored_figures());
    for (const PackageRecord& p : snapshot.packages) {
      SQLite::Statement row(db,
                            "INSERT INTO package (id, name, img, active, questions, unpublished, "
                            "version) VALUES (?, ?, ?, ?, ?, ?, ?)");
      row.bind(1, p.id);
      row.bind(2, p.name);
      row.bind(3, p.img_base64);
      row.bind(4, p.active ? 1 : 0);
      row.bind(5, p.questions);
      row.bind(6, p.unpublished ? 1 : 0);
      row.bind(7, p.version);
      row.exec();
      SQLite::Statement counts(
          db, "INSERT INTO package_count (package_id, likes, downloads) VALUES (?, ?, ?)");
      counts.bind(1, p.id);
      counts.bind(2, p.likes);
      counts.bind(3, p.downloads);
      counts.exec();
    }
    for (const OpenQuestion& q : snapshot.open_questions) {
      SQLite::Statement row(db,
                            "INSERT INTO open_question (id, question, status) VALUES (?, ?, ?)");
      row.bind(1, q.id);
      row.bind(2, q.question);
      row.bind(3, q.status);
      row.exec();
    }
    for (const SavedRegistration& saved : snapshot.registrations) {
      const DeviceRegistration& r = saved.registration;
      SQLite::Statement row(db,
                            "INSERT OR IGNORE INTO device_registration (hwid, application, "
                            "push_token, language, timezone, device_type, updated_at) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?)");
      row.bind(1, r.hwid);
      row.bind(2, r.application);
      row.bind(3, r.push_token);
      row.bind(4, r.language);
      row.bind(5, r.timezone);
      row.bind(6, r.device_type);
      row.bind(7, saved.updated_at);
      row.exec();
    }
    db.exec(kBumpVersion);
    // Checked before the commit: a copy that is not whole is never left behind.
    const SnapshotFigures written = stored_figures();
    refuse_unless_equal(written, figures_of(snapshot));
    transaction.commit();
    return written;
  });
}

}  // namespace pondrix::content
