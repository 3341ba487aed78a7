// Start-up: the database file, its three tables and the two seed rows; what later
// launches leave alone; and files that are not usable databases.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "store/install_marks.h"
#include "store/package_counters.h"
#include "store_fixture.h"

namespace pondrix::testing {
namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;  // name, declared type

Columns table_columns(SQLite::Database& db, const std::string& table) {
  SQLite::Statement info(db, "SELECT name, lower(type) FROM pragma_table_info(?) ORDER BY cid");
  info.bind(1, table);
  Columns columns;
  while (info.executeStep()) columns.emplace_back(info.getColumn(0), info.getColumn(1));
  return columns;
}

TEST_F(StoreTest, FirstLaunchCreatesTheFileTheTablesAndBothSeedRows) {
  // Asking for the path must not create the file, or the check after insert_block() would prove
  // nothing.
  ASSERT_FALSE(std::filesystem::exists(store_.conn_db()));
  // No createtable() call comes before this: insert_block() has to make the file and the tables as
  // well as the two rows.
  store_.insert_block();
  ASSERT_EQ(store_.conn_db(), (documents() / "db_pdx.sqlite").string());
  ASSERT_TRUE(std::filesystem::exists(store_.conn_db()));

  auto db = database();
  EXPECT_EQ(table_columns(db, "block"), (Columns{{"id", "integer"},
                                                 {"name", "text"},
                                                 {"img", "text"},
                                                 {"likes", "text"},
                                                 {"downloads", "text"},
                                                 {"active", "boolean"},
                                                 {"hasdownload", "boolean"}}));
  EXPECT_EQ(table_columns(db, "index_que"), (Columns{{"id", "integer"},
                                                     {"block_nm", "text"},
                                                     {"img", "text"},
                                                     {"que", "text"},
                                                     {"type_que", "text"},
                                                     {"active", "text"},
                                                     {"new_que", "text"}}));
  EXPECT_EQ(table_columns(db, "pdx_pkg_index"), (Columns{{"id", "integer"},
                                                         {"pkg_name", "text"},
                                                         {"pdx_question", "text"},
                                                         {"hasdownload", "boolean"}}));
  EXPECT_EQ(query("SELECT count(*) FROM index_que"), "0");
  EXPECT_EQ(query("SELECT count(*) FROM pdx_pkg_index"), "0");

  // typeof() is read beside the values because every column is fetched as text below, where an
  // integer 1 and the text "1" look the same. It also shows that hasdownload is NULL in the seed
  // rows, not 0.
  SQLite::Statement rows(db,
                         "SELECT id, name, img, likes, downloads, typeof(active), active, "
                         "typeof(hasdownload) FROM block ORDER BY id");
  std::vector<std::vector<std::string>> got;
  while (rows.executeStep()) {
    std::vector<std::string> row;
    for (int c = 0; c < rows.getColumnCount(); ++c) row.push_back(rows.getColumn(c).getString());
    got.push_back(row);
  }
  // The picture is stored as the resource holds it, less the trailing line break.
  const std::vector<std::vector<std::string>> expected = {
      {"1", "2013free", px::encode_base64(kFreePicture), "128", "512", "integer", "1", "null"},
      {"2", "pdx_comp", px::encode_base64(kContestPicture), "0", "0", "integer", "1", "null"}};
  EXPECT_EQ(got, expected);
}

TEST_F(StoreTest, LaterLaunchesLeaveSeedRowsAndStoredCountsAlone) {
  store_.insert_block();
  update_package_counts(files_, {{"2013free", "900", "901"}});
  run("UPDATE block SET active = 0 WHERE id = 2");
  // The resources now hold other pictures, so a launch that wrote the seed rows again would show
  // in img.
  write_seed_resources(px::encode_base64("other"), px::encode_base64("pictures"));

  // A second db_load over the same files and state plays the part of the next launch.
  db_load next_launch(files_, state_);
  next_launch.insert_block();

  EXPECT_EQ(query("SELECT count(*) FROM block"), "2");
  EXPECT_EQ(query("SELECT likes || '/' || downloads FROM block WHERE id = 1"), "900/901");
  EXPECT_EQ(query("SELECT img FROM block WHERE id = 1"), px::encode_base64(kFreePicture));
  EXPECT_EQ(query("SELECT active FROM block WHERE id = 2"), "0");
}

TEST_F(StoreTest, SeedRowWithoutItsPictureResourceWaitsForALaterLaunch) {
  // Only one of the two resources goes. The other seed row must still be added, so a missing
  // picture holds back its own row and not the whole start-up.
  std::filesystem::remove(root_ / "resources/seed/2013free.b64");
  store_.insert_block();
  EXPECT_EQ(query("SELECT group_concat(name) FROM block"), "pdx_comp");

  write_seed_resources(px::encode_base64(kFreePicture), px::encode_base64(kContestPicture));
  store_.insert_block();
  // The rows are sorted in the inner query so that group_concat receives them in id order.
  // 2013free comes first though it was added last, so a seed row takes its own id and not the next
  // free one.
  EXPECT_EQ(query("SELECT group_concat(name) FROM (SELECT name FROM block ORDER BY id)"),
            "2013free,pdx_comp");
}

// One kind of file that cannot be opened as a database. The text in what becomes part of the
// test's name, where GoogleTest allows only letters, digits and underscores. make is a plain
// function pointer, so the lambdas given for it cannot capture anything.
struct UnusableFile {
  const char* what;
  void (*make)(const std::filesystem::path& db_path);
};

class UnusableDatabaseFile : public StoreTest,
                             public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(UnusableDatabaseFile, IsKeptAsideAndAFreshDatabaseIsMade) {
  const std::filesystem::path db_path = store_.conn_db();
  GetParam().make(db_path);
  // With the first name already taken, the file must go to broken-2. Moving it to broken-1 would
  // overwrite what an earlier launch kept.
  write_file(documents() / "db_pdx.sqlite.broken-1", "an earlier one");

  store_.insert_block();

  const auto kept = documents() / "db_pdx.sqlite.broken-2";
  ASSERT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(file_bytes(documents() / "db_pdx.sqlite.broken-1"), "an earlier one");
  // The folder case has no bytes to compare. For the file case, all 4096 bytes must have survived
  // the move.
  if (std::filesystem::is_regular_file(kept)) {
    EXPECT_EQ(file_bytes(kept), std::string(4096, 'x'));
  }
  // Two rows, and the seed count of 128 below, show that the fresh database was filled in the same
  // call and can be read through the store that was already there.
  EXPECT_EQ(query("SELECT count(*) FROM block"), "2");
  EXPECT_EQ(store_.read_db_blk_likes(1), "128");
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableDatabaseFile,
                         ::testing::Values(UnusableFile{"not_a_database",
                                                        [](const std::filesystem::path& p) {
                                                          // Long enough to be read as a database page, but
                                                          // without the header text every SQLite file starts
                                                          // with, so SQLite reports that it is not a database.
                                                          write_file(p, std::string(4096, 'x'));
                                                          auto journal = p;
                                                          journal += "-journal";
                                                          // SQLite looks for a rollback journal under exactly
                                                          // this name, so the leftover lies where the fresh
                                                          // database's own journal would be. The new database
                                                          // must come up with its rows all the same.
                                                          write_file(journal, "stale journal");
                                                        }},
                                           UnusableFile{"a_folder",
                                                        [](const std::filesystem::path& p) {
                                                          // The folder is made with another inside it, because
                                                          // an empty one could be cleared away by a plain
                                                          // remove.
                                                          std::filesystem::create_directories(
                                                              p / "inside");
                                                        }}),
                         [](const auto& test) { return std::string(test.param.what); });

// A folder where SQLite keeps its journal makes every open, even for reading, fail with
// "disk I/O error", or every write fail: at start-up it goes aside, and the database,
// which it holds nothing for, opens again with every row.
struct UnreadableAtStartUp {
  const char* what;
  bool database_there;  // a sound database beside the bad companion, or none at all
  // The suffix added to the database path, which is how SQLite names its companion files.
  const char* companion;
};

// GoogleTest finds this by argument type and uses it to print the parameter. Without it the struct
// would be shown as raw bytes, which include pointers and so may differ between runs.
void PrintTo(const UnreadableAtStartUp& c, std::ostream* out) {
  *out << c.what;
}

class UnreadableAtStartUpTest : public StoreTest,
                                public ::testing::WithParamInterface<UnreadableAtStartUp> {};

TEST_P(UnreadableAtStartUpTest, TheCompanionIsKeptAsideAndTheDatabaseOpensAgain) {
  const std::filesystem::path db_path = store_.conn_db();
  if (GetParam().database_there) {
    store_.insert_block();
    // The value 7 marks this database as the old one: a database seeded anew would say 128.
    run("UPDATE block SET likes = '7' WHERE id = 1");
  }
  // Creating "inside" makes the companion itself a folder too, and one that is not empty.
  std::filesystem::create_directories(db_path.string() + GetParam().companion + "/inside");

  db_load next_launch(files_, state_);
  next_launch.insert_block();

  EXPECT_EQ(query("SELECT count(*) FROM block"), "2");
  EXPECT_EQ(next_launch.read_db_blk_likes(1), GetParam().database_there ? "7" : "128");
  run("UPDATE block SET likes = '8' WHERE id = 1");  // and it takes writes again
  // The number goes before the suffix, as in db_pdx.sqlite.broken-1-journal, so the kept companion
  // is named as one of a database called broken-1. The next check shows that the database itself
  // was not moved.
  EXPECT_TRUE(std::filesystem::is_directory(db_path.string() + ".broken-1" + GetParam().companion));
  EXPECT_FALSE(std::filesystem::exists(documents() / "db_pdx.sqlite.broken-1"));
}

// The case without a database covers a first launch that meets the folder: there is nothing to
// save, so the seed count of 128 is expected.
INSTANTIATE_TEST_SUITE_P(Companions, UnreadableAtStartUpTest,
                         ::testing::Values(UnreadableAtStartUp{"journal_folder", true, "-journal"},
                                           UnreadableAtStartUp{"journal_folder_alone", false,
                                                               "-journal"},
                                           UnreadableAtStartUp{"wal_folder", true, "-wal"}),
                         [](const auto& test) { return std::string(test.param.what); });

// Write protection means nothing to root, so the reading runs in a child that gives
// up root first; its exit code carries the outcome.
int read_as_unprivileged(db_load& store, AppState& state, const std::filesystem::path& db_path) {
  // The group has to change first, since a process that has given up root may no longer change its
  // group. Code 3 tells a failure to give up root from a failed read, which is 1.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
  store.insert_block();
  store.read_blk_count();
  // A like that cannot be stored shows the file really is write-protected here.
  state.blk_nm = "2013free";
  store.update_like_db();
  // After the attempted like the count must still be 128. Had start-up put the file aside and made
  // a fresh one, the like would have been stored and this would read 129.
  const bool ok = std::filesystem::exists(db_path) && store.read_db_blk_likes(1) == "128" &&
                  state.block_count == 2 && state.block_name.size() == 2 &&
                  state.block_name[0] == "2013free";
  if (!ok) std::cerr << "read-only database did not read\n";
  return ok ? 0 : 1;
}

TEST_F(StoreTest, WriteProtectedDatabaseStillReads) {
  store_.insert_block();
  const std::filesystem::path db_path = store_.conn_db();
  ASSERT_EQ(chmod(db_path.c_str(), 0444), 0);
  // The folder stays open to everyone, so it is the file's own mode that stops the write and not a
  // folder in which no journal could be made.
  ASSERT_EQ(chmod(documents().c_str(), 0777), 0);
  // An unprivileged user needs search permission on every folder above a file, so the root and the
  // resource folders are opened as well.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  for (const char* folder : {"resources", "resources/seed"}) {
    ASSERT_EQ(chmod((root_ / folder).c_str(), 0755), 0);
  }

  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The reading ends in std::exit, so it runs in a child process: dropped privileges and changes
  // to the state do not reach the rest of this test. The empty pattern accepts whatever is written
  // to stderr.
  EXPECT_EXIT(std::exit(read_as_unprivileged(store_, state_, db_path)),
              ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(documents() / "db_pdx.sqlite.broken-1"));
}

}  // namespace
}  // namespace pondrix::testing
