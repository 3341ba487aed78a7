// How the content database keeps its writes: a write-ahead log set at start-up, also
// for a file made before it; the index that finds packages by name, added to such a
// file with every row kept; a write cut off by a kill that loses nothing committed
// before it; and a listing in steps that holds no read open between two steps.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "store/database.h"
#include "store/package_catalogue.h"
#include "store/package_store.h"
#include "store_fixture.h"

namespace pondrix::testing {
namespace {

// How SQLite would run a look-up by name: a SEARCH through the index, not a SCAN.
std::string plan_of_lookup_by_name(SQLite::Database& db) {
  SQLite::Statement plan(db, "EXPLAIN QUERY PLAN SELECT likes FROM block WHERE name = 'x'");
  std::string detail;
  while (plan.executeStep()) detail += plan.getColumn(3).getString();
  return detail;
}

// A database as the app wrote it before: the tables alone, a rollback journal, rows.
TEST_F(StoreTest, StartUpGivesAnEarlierDatabaseItsLogAndNameIndexKeepingEveryRow) {
  std::filesystem::create_directories(documents());
  {
    SQLite::Database old(database_path(files_), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.execAndGet("PRAGMA journal_mode=DELETE");
    old.exec(
        "CREATE TABLE block (id integer not null primary key autoincrement, name text, img "
        "text, likes text, downloads text, active boolean, hasdownload boolean)");
    old.exec("INSERT INTO block VALUES (7, 'birds', 'aW1n', '3', '4', 1, 1)");
    old.exec("INSERT INTO block VALUES (8, 'birds', '', '5', '6', 0, 0)");  // a name twice
  }
  store_.insert_block();

  auto db = database();
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_NE(plan_of_lookup_by_name(db).find("USING INDEX block_name"), std::string::npos)
      << plan_of_lookup_by_name(db);
  EXPECT_EQ(query("SELECT group_concat(id || name || likes || downloads || active || "
                  "hasdownload, ' ') FROM block WHERE id > 2"),
            "7birds3411 8birds5600");
  EXPECT_EQ(query("SELECT count(*) FROM block"), "4") << "the seed rows went in beside them";
}

// A writer killed in the middle of a transaction, after the transaction's pages went
// into the log: the next open finds every package committed before and none of the cut
// off one, in a sound file.
TEST_F(StoreTest, AKillDuringAWriteLosesNothingCommittedBeforeIt) {
  store_.insert_block();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const bool committed = insert_catalogue_package(files_, {"3", "sea", "c2Vh", "1", "2", "1"});
    auto db = open_database(files_);
    db->exec("BEGIN");
    // Far more than the page cache holds, so the uncommitted pages go out to the log.
    for (int id = 4; id < 40; ++id)
      db->exec("INSERT INTO block (id, name, img) VALUES (" + std::to_string(id) +
               ", 'cut', printf('%.*c', 500000, 'x'))");
    const char answer = committed ? 'y' : 'n';
    (void)::write(ready[1], &answer, 1);
    ::pause();  // killed here, the transaction open
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'y');
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  EXPECT_GT(std::filesystem::file_size(documents() / "db_pdx.sqlite-wal"), 1000000u)
      << "the cut-off transaction's pages were written to the log";
  EXPECT_EQ(query("SELECT name || likes || downloads FROM block WHERE id = 3"), "sea12");
  EXPECT_EQ(query("SELECT count(*) FROM block WHERE name = 'cut'"), "0");
  EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

// In the browser other store operations run on the same thread between two steps of a
// listing, on a rollback journal: a step that left a read open would keep every writer
// out until the listing ended.
TEST_F(StoreTest, AListingInStepsHoldsNoReadBetweenTwoSteps) {
  store_.insert_block();
  database().execAndGet("PRAGMA journal_mode=DELETE");
  for (int id = 3; id <= 6; ++id)
    insert_catalogue_package(files_,
                             {std::to_string(id), "pkg" + std::to_string(id),
                              px::encode_base64("picture " + std::to_string(id)), "0", "0", "1"});
  auto listing = SteppedPackageListing::open(files_);
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  while (!listing->done()) {
    for (const ListedPackage& package : listing->next(2)) names.push_back(package.name);
    SQLite::Database writer(database_path(files_), SQLite::OPEN_READWRITE);
    EXPECT_NO_THROW(writer.exec("BEGIN EXCLUSIVE; UPDATE block SET likes = '9'; COMMIT"))
        << "after " << names.size() << " packages";
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"2013free", "pdx_comp", "pkg3", "pkg4", "pkg5", "pkg6"}));
}

}  // namespace
}  // namespace pondrix::testing
