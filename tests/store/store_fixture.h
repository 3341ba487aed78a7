#pragma once
// A documents, resources and temporary folder of its own for every test, with the two
// seed pictures in the resources, and helpers to look at the database directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "platform/base64.h"
#include "platform/files.h"
#include "shell/app_state.h"
#include "shell/db_load.h"
#include "store/database.h"
#include "tests/support/temp_dir.h"

namespace pondrix::testing {

inline const std::string kFreePicture = std::string("\x89PNG\r\n\x1a\n-2013free-", 19);
inline const std::string kContestPicture = std::string("\x89PNG\r\n\x1a\n-pdx_comp-", 19);

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class StoreTest : public ::testing::Test {
 protected:
  StoreTest()
      : root_(dir_.path()),
        files_(px::FolderRoots{root_ / "resources", root_ / "documents", root_ / "temporary"}),
        store_(files_, state_) {
    write_seed_resources(px::encode_base64(kFreePicture) + "\n",
                         px::encode_base64(kContestPicture));
  }
  void write_seed_resources(const std::string& free_b64, const std::string& contest_b64) {
    write_file(root_ / "resources/seed/2013free.b64", free_b64);
    write_file(root_ / "resources/seed/pdx_comp.b64", contest_b64);
  }

  std::filesystem::path documents() const { return root_ / "documents"; }

  SQLite::Database database() const {
    return SQLite::Database(database_path(files_), SQLite::OPEN_READWRITE);
  }

  // Runs a statement with its values bound, for arranging rows as another writer would.
  template <class... Values>
  void run(const std::string& sql, const Values&... values) {
    auto db = database();
    SQLite::Statement statement(db, sql);
    int index = 0;
    (statement.bind(++index, values), ...);
    statement.exec();
  }

  // The first column of the first row, as text, with SQLite's typeof() when asked.
  template <class... Values>
  std::string query(const std::string& sql, const Values&... values) {
    auto db = database();
    SQLite::Statement statement(db, sql);
    int index = 0;
    (statement.bind(++index, values), ...);
    if (!statement.executeStep()) return "<no row>";
    return statement.getColumn(0).isNull() ? "<null>" : statement.getColumn(0).getString();
  }

  px::test::TempDir dir_;
  std::filesystem::path root_;
  px::Files files_;
  AppState state_;
  db_load store_;
};

}  // namespace pondrix::testing
