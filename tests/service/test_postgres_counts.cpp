// The PostgreSQL store's counts across its schema's history and out of it: a database
// an older program left, holding counts in its one row per package, keeps every count
// when this program opens it, and the counts go on from there; the counts of many
// group commits leave by migrate with their exact sums.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "service/store/postgres_connection.h"
#include "service/store/postgres_schema.h"
#include "service/store/store_factory.h"
#include "service/store/store_snapshot.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// A package as the older program stored it; without a counter row it was never
// counted (the row only ever came with a publication).
struct StoredPackage {
  int64_t id;
  const char* name;
  bool counter_row;
  int64_t likes;
  int64_t downloads;
  bool unpublished;
};

const StoredPackage kStoredPackages[] = {
    {3, "sea", true, 4'294'967'301, 7, false},  // beyond 32 bits
    {4, "sky", true, 0, 12, false},
    {5, "sun", false, 0, 0, false},
    {6, "moon", true, 41, 43, true},
};

std::vector<CounterRecord> counts_of(const std::vector<PackageRecord>& packages) {
  std::vector<CounterRecord> counts;
  for (const PackageRecord& p : packages) counts.push_back({p.name, p.likes, p.downloads});
  return counts;
}

void expect_counts(const std::vector<CounterRecord>& read,
                   const std::vector<CounterRecord>& expected, const char* what) {
  ASSERT_EQ(read.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read[i].name, expected[i].name) << what;
    EXPECT_EQ(read[i].likes, expected[i].likes) << what << ' ' << expected[i].name;
    EXPECT_EQ(read[i].downloads, expected[i].downloads) << what << ' ' << expected[i].name;
  }
}

// Likes on sea and downloads on sun from two stores (two processes), two threads
// each, one increment at a time: many group commits.
constexpr int kEach = 40;
void count_from_two_stores(ContentStore& one, ContentStore& another) {
  std::vector<std::thread> threads;
  for (ContentStore* store : {&one, &another}) {
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([store] {
        for (int i = 0; i < kEach; ++i) {
          ASSERT_TRUE(i % 2 == 0 ? store->add_like("sea") : store->add_download("sun"));
        }
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(PostgresCountsTest, AnOlderSchemasCountsAreKeptByTheUpgradeAndGoOnFromThere) {
  const std::string uri = PostgresCluster::shared().new_database();
  {
    PgConnection connection(uri, 5000, false);
    upgrade_postgres_schema(connection, 3);
    for (const StoredPackage& p : kStoredPackages) {
      const std::string id = std::to_string(p.id);
      connection.exec(
          "INSERT INTO package (id, name, img, questions, unpublished) VALUES ($1, $2, "
          "'iVBORw0KGgo=', 2, $3)",
          {id, p.name, p.unpublished ? "1" : "0"});
      if (p.counter_row) {
        connection.exec(
            "INSERT INTO package_count (package_id, likes, downloads) VALUES ($1, "
            "$2, $3)",
            {id, std::to_string(p.likes), std::to_string(p.downloads)});
      }
    }
  }
  ::testing::internal::CaptureStderr();
  const std::unique_ptr<ContentStore> store = open_store({StoreKind::kPostgres, uri});
  const std::string upgraded = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(upgraded.ends_with(" info: PostgreSQL store upgraded from schema 3 to " +
                                 std::to_string(postgres_schema_version()) + "\n") &&
              upgraded.find('\n') == upgraded.size() - 1)
      << "one line, and only one: " << upgraded;
  {
    PgConnection connection(uri, 5000, false);
    EXPECT_EQ(connection.exec("SELECT MAX(version) FROM schema_version").number(0, 0),
              postgres_schema_version());
  }
  std::vector<CounterRecord> stored;
  for (const StoredPackage& p : kStoredPackages) stored.push_back({p.name, p.likes, p.downloads});
  expect_counts(counts_of(store->all_packages()), stored, "all packages after the upgrade");
  for (const PackageRecord& p : store->all_packages())
    EXPECT_EQ(p.version, 0) << p.name << ": published before versions were kept";
  stored.pop_back();  // moon is unpublished: no counter lists it
  expect_counts(store->counters(), stored, "counters after the upgrade");

  ::testing::internal::CaptureStderr();
  const std::unique_ptr<ContentStore> another = open_store({StoreKind::kPostgres, uri});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a current schema is no upgrade";
  count_from_two_stores(*store, *another);
  EXPECT_FALSE(store->add_like("nowhere"));
  stored[0].likes += 2 * kEach;
  stored[2].downloads += 2 * kEach;
  for (ContentStore* reader : {store.get(), another.get()}) {
    expect_counts(reader->counters(), stored, "counters after counting on");
    expect_counts(counts_of(reader->active_packages_after(std::nullopt)), stored, "catalogue");
  }
}

// migrate reads the source's sums and checks the copy's against them: the counts of
// many group commits arrive whole in a SQLite store.
TEST(PostgresCountsTest, MigrateCopiesTheSumsOfManyGroupCommitsOut) {
  const std::string uri = PostgresCluster::shared().new_database();
  {
    const std::unique_ptr<ContentStore> store = open_store({StoreKind::kPostgres, uri});
    const std::unique_ptr<ContentStore> another = open_store({StoreKind::kPostgres, uri});
    for (const char* name : {"sea", "sun"})
      store->publish_package({name, "iVBORw0KGgo=", true, 2}, [] {});
    count_from_two_stores(*store, *another);
  }
  px::test::TempDir folder;
  const std::string file = (folder.path() / "content.sqlite").string();
  const ToolRun migrated = run_tool({"migrate", "--from", uri, "--to", "sqlite:" + file});
  ASSERT_EQ(migrated.exit_code, 0) << migrated.err;
  const std::string figures =
      "\t2\t" + std::to_string(2 * kEach) + '\t' + std::to_string(2 * kEach) + "\t0\t0\t";
  EXPECT_NE(migrated.out.find("copied" + figures), std::string::npos) << migrated.out;
  EXPECT_NE(migrated.out.find("found" + figures), std::string::npos) << migrated.out;
  expect_counts(open_store({StoreKind::kSqlite, file})->counters(),
                {{"sea", 2 * kEach, 0}, {"sun", 0, 2 * kEach}}, "the SQLite copy");
}

}  // namespace
}  // namespace pondrix::content::test
