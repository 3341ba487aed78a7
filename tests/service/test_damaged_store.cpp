// A database the service cannot serve: a table gone while it runs fails only the
// requests that need it, and at start such a file, or one written by a newer
// program, is refused with one line that says what is wrong.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "service/authoring/package_publisher.h"
#include "service/store/sqlite_connection_pool.h"
#include "service/store/sqlite_content_store.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

void damage(const std::filesystem::path& database, const std::string& sql) {
  SQLite::Database db(database, SQLite::OPEN_READWRITE);
  db.exec(sql);
}

// A connection opened after the damage fails to prepare the statement at all; the
// connection goes back to the pool and serves the next request.
TEST(DamagedStoreTest, StatementThatFailsToPrepareLeavesTheConnectionUsable) {
  px::test::TempDir data;
  SqliteConnectionPool pool(data / "content.sqlite", 1000);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto lease = pool.acquire();
    EXPECT_THROW(lease.statement("SELECT likes FROM package_count"), SQLite::Exception);
  }
  auto lease = pool.acquire();
  SQLite::Statement& one = lease.statement("SELECT 1");
  ASSERT_TRUE(one.executeStep());
  EXPECT_EQ(one.getColumn(0).getInt(), 1);
}

TEST(DamagedStoreTest, TableDroppedWhileServingFailsThoseRequestsAlone) {
  RunningService service;
  service.publish(folder_recipe("sea"));
  damage(content_database(service.data()), "DROP TABLE package_count");

  ::testing::internal::CaptureStderr();
  const HttpReply first = http_get(service.port(), "/get_block.php?id=");
  const HttpReply again = http_get(service.port(), "/get_block.php?id=");
  const HttpReply questions = http_get(service.port(), "/get_questions.php?count=0");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first.status, 500);
  EXPECT_EQ(again.status, 500) << "the failed statement is prepared afresh, not left broken";
  EXPECT_EQ(questions.status, 200);
  EXPECT_EQ(questions.body, "no data");
  EXPECT_NE(log.find("package_count"), std::string::npos) << log;
}

struct DamageCase {
  const char* name;
  const char* sql;
  const char* said;  // a part of the refusal
};

class DamagedStoreStartTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStoreStartTest, StartRefusesTheFileWithOneLine) {
  px::test::TempDir data;
  { SqliteContentStore created(content_database(data.path())); }
  damage(content_database(data.path()), GetParam().sql);
  try {
    SqliteContentStore store(content_database(data.path()));
    FAIL() << "a store it cannot serve was opened";
  } catch (const StoreError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(GetParam().said), std::string::npos) << message;
    EXPECT_NE(message.find("content.sqlite"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreStartTest,
    ::testing::Values(DamageCase{"dropped_counts", "DROP TABLE package_count", "package_count"},
                      DamageCase{"dropped_catalogue",
                                 "DROP TABLE package_count; DROP TABLE package", "\"package\""},
                      DamageCase{"dropped_column",
                                 "ALTER TABLE device_registration DROP updated_at",
                                 "device_registration"},
                      DamageCase{"newer_version", "PRAGMA user_version=9", "newer"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(DamagedStoreStartTest, NewerVersionIsLeftAsItWas) {
  px::test::TempDir data;
  { SqliteContentStore created(content_database(data.path())); }
  damage(content_database(data.path()), "PRAGMA user_version=7");
  EXPECT_THROW(SqliteContentStore(content_database(data.path())), StoreError);
  SQLite::Database db(content_database(data.path()));
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 7) << "never written down to ours";
}

TEST(DamagedStoreStartTest, ServeRefusesToStartOnADamagedFile) {
  px::test::TempDir data;
  { SqliteContentStore created(content_database(data.path())); }
  damage(content_database(data.path()), "DROP TABLE open_question");
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0"});
  EXPECT_EQ(serving.first_line(), "") << "it must not announce an address";
  EXPECT_EQ(serving.stop(SIGTERM), 1);
}

// Archives are opened without following links: through a linked files folder every
// archive would be missing while the catalogue lists it, so serve does not start.
TEST(DamagedStoreStartTest, ServeRefusesALinkedFilesFolder) {
  px::test::TempDir data;
  px::test::TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), files_folder(data.path()));
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0"});
  EXPECT_EQ(serving.first_line(), "") << "it must not announce an address";
  EXPECT_EQ(serving.stop(SIGTERM), 1);
}

// A file read-only that would need its tables made first is refused saying so, not
// with SQLite's bare "attempt to write a readonly database".
TEST(DamagedStoreStartTest, ReadOnlyStoreThatNeedsItsTablesIsRefusedSayingWhy) {
  px::test::TempDir data;
  {
    SQLite::Database other(data / "content.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE notes (text TEXT)");
  }
  SqliteStoreOptions options;
  options.read_only = true;
  try {
    SqliteContentStore store(data / "content.sqlite", options);
    FAIL() << "opened a store without its tables";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("read-only file does not allow"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace pondrix::content::test
