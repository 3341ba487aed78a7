#include "service/store/postgres_content_store.h"

#include <algorithm>
#include <map>
#include <random>

#include "service/store/postgres_schema.h"
#include "service/store/store_snapshot.h"

namespace pondrix::content {
namespace {

// Ids 1 and 2 are the app's own seed rows, so published packages start above them.
constexpr int64_t kLastSeedId = 2;

// A package's counts are the sums of its counter rows, one per shard written so far;
// a package without any row reads 0. Joined laterally, only the rows of the packages
// read are summed, found through the key's leading column.
const std::string kPackageWithCounts =
    "package p LEFT JOIN LATERAL (SELECT COALESCE(SUM(likes), 0)::bigint AS likes, "
    "COALESCE(SUM(downloads), 0)::bigint AS downloads FROM package_count "
    "WHERE package_id = p.id) c ON true";

const std::string kPackageColumns =
    "SELECT p.id, p.name, p.img, c.likes, c.downloads, p.active, p.questions, p.unpublished, "
    "p.version FROM " +
    kPackageWithCounts;

const std::string kCounterColumns =
    "SELECT p.name, c.likes, c.downloads, p.version FROM " + kPackageWithCounts;

// How many rows a package's counts are split over. Every group commit adds into one
// shard picked at random, so two processes' commits meet on a row (and the later one
// waits for the earlier one's flush to disk) only one time in this many, and otherwise
// share the server's flushes. More shards make a collision rarer but a read sum more
// rows; 16 keeps the catalogue's reads small for a handful of serve processes.
constexpr int kCountShards = 16;

// A group's likes and downloads of one package, added into one shard in one statement;
// a package without a row in that shard yet gets one. Nothing is written for a name
// that no package has. Still an increment in the database, never a value computed here
// and written back, so processes sharing the database cannot overwrite each other's
// counts.
constexpr const char* kAddCounts =
    "INSERT INTO package_count (package_id, shard, likes, downloads) "
    "SELECT id, $4::smallint, $2::bigint, $3::bigint FROM package WHERE name = $1 "
    "ON CONFLICT (package_id, shard) DO UPDATE SET likes = package_count.likes + "
    "excluded.likes, downloads = package_count.downloads + excluded.downloads";

// The shard of the next group commit.
int random_shard() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, kCountShards - 1)(generator);
}

constexpr const char* kBumpVersion = "UPDATE store_version SET version = version + 1";

// A row of kPackageColumns.
PackageRecord package_record(const PgResult& result, int row) {
  return {result.number(row, 0),
          result.text(row, 1),
          result.text(row, 2),
          result.number(row, 3),
          result.number(row, 4),
          result.number(row, 5) == 1,
          static_cast<int>(result.number(row, 6)),
          result.number(row, 7) == 1,
          result.number(row, 8)};
}

// Names hold ASCII letters only, for which lower() is exactly a comparison without
// regard to case; the exact name comes first.
constexpr const char* kNameTakenBy =
    "SELECT name FROM package WHERE lower(name) = lower($1) ORDER BY name = $1 DESC LIMIT 1";

// A publication takes this lock on the catalogue: it lets reads and counts go on but
// holds every other publication, and the recovery, until it commits.
constexpr const char* kHoldPublications = "LOCK TABLE package IN SHARE ROW EXCLUSIVE MODE";

}  // namespace

PostgresContentStore::PostgresContentStore(const std::string& uri, const StoreOptions& options)
    : uri_(uri),
      lock_timeout_ms_(options.busy_timeout_ms),
      pool_(uri, options.busy_timeout_ms, options.read_only),
      read_only_(options.read_only) {
  if (!options.read_only)
    pool_.run([](PgConnection& connection) { ensure_postgres_schema(connection); });
  counter_writer_ = std::make_unique<CounterWriter>(
      [this](const std::vector<PendingCount>& group) { return write_counts(group); },
      std::chrono::milliseconds(options.downloads_flush_ms));
}

PostgresContentStore::~PostgresContentStore() = default;

uint64_t PostgresContentStore::version() {
  const PgResult result = pool_.run([](PgConnection& connection) {
    return connection.exec("SELECT version FROM store_version");
  });
  return result.rows() == 1 ? static_cast<uint64_t>(result.number(0, 0)) : 0;
}

// Only a serve process asks for it, so only a serve process keeps a listening
// connection; the authoring commands read the row.
uint64_t PostgresContentStore::recent_version() {
  std::call_once(listener_started_, [this] {
    listener_ = std::make_unique<PgVersionListener>(uri_, lock_timeout_ms_);
    started_listener_.store(listener_.get(), std::memory_order_release);
  });
  if (const std::optional<uint64_t> kept = listener_->current()) return *kept;
  return version();
}

void PostgresContentStore::moved_version() {
  if (PgVersionListener* listener = started_listener_.load(std::memory_order_acquire))
    listener->moved_here();
}

std::vector<PackageRecord> PostgresContentStore::packages(
    const std::string& where, const std::vector<std::optional<std::string>>& params) {
  const PgResult result = pool_.run([&](PgConnection& connection) {
    return connection.exec(kPackageColumns + where + " ORDER BY p.id", params);
  });
  std::vector<PackageRecord> records;
  for (int row = 0; row < result.rows(); ++row) records.push_back(package_record(result, row));
  return records;
}

std::vector<PackageRecord> PostgresContentStore::active_packages_after(
    std::optional<int64_t> after_id) {
  return packages(" WHERE p.active = 1 AND p.unpublished = 0 AND p.id > $1",
                  {std::to_string(after_id.value_or(INT64_MIN))});
}

std::vector<PackageRecord> PostgresContentStore::all_packages() {
  return packages("", {});
}

std::vector<CounterRecord> PostgresContentStore::counters() {
  const PgResult result = pool_.run([](PgConnection& connection) {
    return connection.exec(kCounterColumns + " WHERE p.unpublished = 0 ORDER BY p.id");
  });
  std::vector<CounterRecord> records;
  for (int row = 0; row < result.rows(); ++row) {
    records.push_back(
        {result.text(row, 0), result.number(row, 1), result.number(row, 2), result.number(row, 3)});
  }
  return records;
}

void PostgresContentStore::count(Counter counter, std::string name, CountDone done) {
  counter_writer_->add(counter, std::move(name), std::move(done));
}

void PostgresContentStore::tally_download(std::string_view name) {
  if (!read_only_) counter_writer_->tally(name);
}

bool PostgresContentStore::flush_downloads() {
  return counter_writer_->flush_tallies();
}

// One transaction for the whole group, committed with synchronous_commit on: when
// COMMIT returns, every increment in it is on the server's disk. Each package's
// increments of the group go in one statement, so a group costs a round trip per
// package named rather than per request; a group of one package (the usual one: a
// popular package's likes) is that statement alone, a transaction by itself, one
// round trip in all instead of three. All of them go into one shard, taken in the
// order of the names, so two groups that meet on a shard lock its rows in the same
// order and never deadlock.
std::vector<CountResult> PostgresContentStore::write_counts(
    const std::vector<PendingCount>& group) {
  struct Sums {
    int64_t likes = 0;
    int64_t downloads = 0;
    bool counted = false;
  };
  std::map<std::string, Sums> by_name;
  for (const PendingCount& pending : group) {
    Sums& sums = by_name[pending.name];
    (pending.counter == Counter::kLikes ? sums.likes : sums.downloads) += pending.amount;
  }
  try {
    const std::string shard = std::to_string(random_shard());
    pool_.run([&](PgConnection& connection) {
      const auto add_all = [&] {
        for (auto& [name, sums] : by_name) {
          sums.counted = connection
                             .exec(kAddCounts, {name, std::to_string(sums.likes),
                                                std::to_string(sums.downloads), shard})
                             .changed() == 1;
        }
        return 0;
      };
      return by_name.size() == 1 ? add_all() : in_transaction(connection, add_all);
    });
  } catch (const StoreBusy& e) {
    return counts_not_written(group.size(), CountResult::kBusy, e.what());
  } catch (const StoreUnreachable& e) {
    return counts_not_written(group.size(), CountResult::kUnreachable, e.what());
  } catch (const std::exception& e) {
    return counts_not_written(group.size(), CountResult::kFailed, e.what());
  }
  std::vector<CountResult> results;
  for (const PendingCount& pending : group) {
    results.push_back(by_name[pending.name].counted ? CountResult::kCounted
                                                    : CountResult::kNoSuchPackage);
  }
  return results;
}

bool PostgresContentStore::set_active(std::string_view name, bool active) {
  const bool done = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      const bool changed = connection
                               .exec(
                                   "UPDATE package SET active = $1 WHERE name = $2 AND "
                                   "unpublished = 0",
                                   {active ? "1" : "0", std::string(name)})
                               .changed() == 1;
      connection.exec(kBumpVersion);
      return changed;
    });
  });
  moved_version();
  return done;
}

bool PostgresContentStore::unpublish(std::string_view name) {
  const bool done = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      const bool changed =
          connection
              .exec("UPDATE package SET unpublished = 1 WHERE name = $1 AND unpublished = 0",
                    {std::string(name)})
              .changed() == 1;
      if (changed) connection.exec(kBumpVersion);
      return changed;
    });
  });
  if (done) moved_version();
  return done;
}

int64_t PostgresContentStore::publish_package(const NewPackage& package,
                                              const std::function<void()>& place_files) {
  const int64_t published = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      connection.exec(kHoldPublications);
      const PgResult taken = connection.exec(kNameTakenBy, {package.name});
      if (taken.rows() > 0) {
        throw StoreError("a package named \"" + taken.text(0, 0) + "\" is already published");
      }
      const int64_t last = connection.exec("SELECT COALESCE(MAX(id), 0) FROM package").number(0, 0);
      const int64_t id = std::max(last, kLastSeedId) + 1;
      connection.exec(
          "INSERT INTO package (id, name, img, active, questions, version) VALUES ($1, $2, $3, "
          "$4, $5, $6)",
          {std::to_string(id), package.name, package.img_base64, package.active ? "1" : "0",
           std::to_string(package.questions), std::to_string(package.version)});
      connection.exec("INSERT INTO package_count (package_id) VALUES ($1)", {std::to_string(id)});
      connection.exec(kBumpVersion);
      place_files();
      return id;
    });
  });
  moved_version();
  return published;
}

int64_t PostgresContentStore::update_package(
    const NewPackage& package, const std::function<void(int64_t version)>& place_files) {
  const int64_t updated = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      connection.exec(kHoldPublications);
      const PgResult published =
          connection.exec("SELECT id, version FROM package WHERE name = $1", {package.name});
      if (published.rows() == 0) {
        throw StoreError("no package named \"" + package.name + "\" is published");
      }
      const int64_t id = published.number(0, 0);
      const int64_t version = std::max(package.version, published.number(0, 1) + 1);
      connection.exec(
          "UPDATE package SET img = $1, questions = $2, version = $3, unpublished = 0 "
          "WHERE id = $4",
          {package.img_base64, std::to_string(package.questions), std::to_string(version),
           std::to_string(id)});
      connection.exec(kBumpVersion);
      place_files(version);
      return id;
    });
  });
  moved_version();
  return updated;
}

std::optional<std::string> PostgresContentStore::name_taken_by(std::string_view name) {
  const PgResult taken = pool_.run(
      [&](PgConnection& connection) { return connection.exec(kNameTakenBy, {std::string(name)}); });
  if (taken.rows() == 0) return std::nullopt;
  return taken.text(0, 0);
}

std::vector<std::string> PostgresContentStore::package_names() {
  const PgResult result = pool_.run([](PgConnection& connection) {
    return connection.exec("SELECT name FROM package ORDER BY id");
  });
  std::vector<std::string> names;
  for (int row = 0; row < result.rows(); ++row) names.push_back(result.text(row, 0));
  return names;
}

std::vector<OpenQuestion> PostgresContentStore::open_questions() {
  const PgResult result = pool_.run([](PgConnection& connection) {
    return connection.exec("SELECT id, question, status FROM open_question ORDER BY id");
  });
  std::vector<OpenQuestion> records;
  for (int row = 0; row < result.rows(); ++row) {
    records.push_back({result.number(row, 0), result.text(row, 1), result.text(row, 2)});
  }
  return records;
}

int64_t PostgresContentStore::add_open_question(std::string_view question,
                                                std::string_view status) {
  const int64_t added = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      const int64_t id =
          connection
              .exec("INSERT INTO open_question (question, status) VALUES ($1, $2) RETURNING id",
                    {std::string(question), std::string(status)})
              .number(0, 0);
      connection.exec(kBumpVersion);
      return id;
    });
  });
  moved_version();
  return added;
}

// No read returns a registration, so saving one leaves the version as it is.
bool PostgresContentStore::save_registration(const DeviceRegistration& registration) {
  pool_.run([&](PgConnection& connection) {
    return connection.exec(R"sql(
      INSERT INTO device_registration
        (hwid, application, push_token, language, timezone, device_type, updated_at)
      VALUES ($1, $2, $3, $4, $5, $6, $7)
      ON CONFLICT (hwid) DO UPDATE SET
        application = excluded.application, push_token = excluded.push_token,
        language = excluded.language, timezone = excluded.timezone,
        device_type = excluded.device_type, updated_at = excluded.updated_at)sql",
                           {registration.hwid, registration.application, registration.push_token,
                            registration.language, std::to_string(registration.timezone),
                            std::to_string(registration.device_type), std::to_string(unix_now())});
  });
  return true;
}

void PostgresContentStore::while_publications_held(
    const std::function<void(const PublishedVersions&)>& body) {
  pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      connection.exec(kHoldPublications);
      const PgResult result = connection.exec("SELECT name, version FROM package");
      PublishedVersions published;
      for (int row = 0; row < result.rows(); ++row)
        published.emplace(result.text(row, 0), result.number(row, 1));
      body(published);
      return 0;
    });
  });
}

}  // namespace pondrix::content

namespace pondrix::content {

// REPEATABLE READ: every table is read as of one moment, so the counts agree.
StoreSnapshot PostgresContentStore::snapshot() {
  return pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      connection.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
      StoreSnapshot snapshot;
      const PgResult packages = connection.exec(kPackageColumns + " ORDER BY p.id");
      for (int row = 0; row < packages.rows(); ++row) {
        snapshot.packages.push_back(package_record(packages, row));
      }
      const PgResult questions =
          connection.exec("SELECT id, question, status FROM open_question ORDER BY id");
      for (int row = 0; row < questions.rows(); ++row) {
        snapshot.open_questions.push_back(
            {questions.number(row, 0), questions.text(row, 1), questions.text(row, 2)});
      }
      const PgResult registrations = connection.exec(
          "SELECT application, push_token, language, hwid, timezone, device_type, updated_at "
          "FROM device_registration ORDER BY hwid");
      for (int row = 0; row < registrations.rows(); ++row) {
        snapshot.registrations.push_back(
            {{registrations.text(row, 0), registrations.text(row, 1), registrations.text(row, 2),
              registrations.text(row, 3), registrations.number(row, 4),
              static_cast<int>(registrations.number(row, 5))},
             registrations.number(row, 6)});
      }
      return snapshot;
    });
  });
}

SnapshotFigures PostgresContentStore::import_snapshot(const StoreSnapshot& snapshot) {
  const auto stored_figures = [](PgConnection& connection) {
    const PgResult figures = connection.exec(kStoredFigures);
    return SnapshotFigures{static_cast<size_t>(figures.number(0, 0)), figures.number(0, 1),
                           figures.number(0, 2), static_cast<size_t>(figures.number(0, 3)),
                           static_cast<size_t>(figures.number(0, 4))};
  };
  const SnapshotFigures copied = pool_.run([&](PgConnection& connection) {
    return in_transaction(connection, [&] {
      connection.exec(kHoldPublications);
      // Registrations come without a lock on the catalogue: one saved meanwhile is
      // held off until the copy commits, or makes it roll back.
      connection.exec("LOCK TABLE device_registration IN SHARE ROW EXCLUSIVE MODE");
      refuse_unless_empty(stored_figures(connection));
      for (const PackageRecord& p : snapshot.packages) {
        const std::string id = std::to_string(p.id);
        connection.exec(
            "INSERT INTO package (id, name, img, active, questions, unpublished, version) VALUES "
            "($1, $2, $3, $4, $5, $6, $7)",
            {id, p.name, p.img_base64, p.active ? "1" : "0", std::to_string(p.questions),
             p.unpublished ? "1" : "0", std::to_string(p.version)});
        // The copied sums go whole into shard 0; the likes to come spread from there.
        connection.exec(
            "INSERT INTO package_count (package_id, likes, downloads) VALUES ($1, $2, $3)",
            {id, std::to_string(p.likes), std::to_string(p.downloads)});
      }
      for (const OpenQuestion& q : snapshot.open_questions) {
        connection.exec("INSERT INTO open_question (id, question, status) VALUES ($1, $2, $3)",
                        {std::to_string(q.id), q.question, q.status});
      }
      // The next question added gets the id after the last one copied.
      connection.exec(
          "SELECT setval(pg_get_serial_sequence('open_question', 'id'), "
          "COALESCE((SELECT MAX(id) FROM open_question), 0) + 1, false)");
      for (const SavedRegistration& saved : snapshot.registrations) {
        const DeviceRegistration& r = saved.registration;
        connection.exec(
            "INSERT INTO device_registration (hwid, application, push_token, language, timezone, "
            "device_type, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (hwid) DO "
            "NOTHING",
            {r.hwid, r.application, r.push_token, r.language, std::to_string(r.timezone),
             std::to_string(r.device_type), std::to_string(saved.updated_at)});
      }
      connection.exec(kBumpVersion);
      // Checked before the commit: a copy that is not whole is never left behind.
      const SnapshotFigures written = stored_figures(connection);
      refuse_unless_equal(written, figures_of(snapshot));
      return written;
    });
  });
  moved_version();
  return copied;
}

}  // namespace pondrix::content
