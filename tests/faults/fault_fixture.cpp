/*
 * Arranges a database through the store's own calls, then reads it back so a test can compare it
 * before and after a fault. fill_store runs the first load, lists two packages and installs the
 * index of one of them. A step wrapped in require throws std::runtime_error when it reports
 * failure, so a test does not go on with a half-built store. stored_rows and integrity each open
 * their own connection and close it on return.
 */
#include "tests/faults/fault_fixture.h"

#include <stdexcept>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "content/index_csv.h"
#include "platform/base64.h"
#include "shell/app_state.h"
#include "shell/db_load.h"
#include "store/database.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "store/package_counters.h"

namespace pondrix::faults {
namespace {

const std::string kPicture = std::string("\x89PNG\r\n\x1a\n-package picture-", 24);

void require(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string("cannot arrange the store: ") + what);
}

void list_packages(const px::Files& files) {
  const std::string picture = px::encode_base64(kPicture);
  require(insert_catalogue_package(files, {"3", kInstalledPackage, picture, "12", "34", "1"}),
          "listing the installed package");
  require(insert_catalogue_package(files, {"4", kListedPackage, picture, "5", "6", "1"}),
          "listing the package not yet installed");
  update_package_counts(files, {{"2013free", "900", "901"}});
}

void install_package(const px::Files& files) {
  // The second title has 000 where kInstalledQuestions has a comma.
  const std::string csv = "1|" + kInstalledPackage + "|whale.png|Why do whales sing?|1|1\n2|" +
                          kInstalledPackage +
                          "|salt.png|Why is the sea salty000 and not sweet?|1|1\n";
  set_package_install_mark(files, kInstalledPackage, true);
  require(import_index_records(files, kInstalledPackage, read_index_csv(csv)), "importing");
  set_question_install_mark(files, kInstalledPackage, 1, true);
}

}  // namespace

px::Files app_files(const std::filesystem::path& documents, const std::filesystem::path& temp) {
  return px::Files(px::FolderRoots{PONDRIX_RESOURCES_DIR, documents, temp});
}

void fill_store(px::Files& files) {
  // The state is dropped on return; what later reads see is what the calls below stored.
  AppState state;
  db_load(files, state).insert_block();
  list_packages(files);
  install_package(files);
}

// The checks read the file as the app opens it: a reader that opened a WAL-mode file
// read-only would leave its shared-memory file and log behind it.
SQLite::Database opened(const px::Files& files) {
  auto db = open_database(files);
  require(db.has_value(), "the database does not open");
  // *db is an lvalue and SQLite::Database cannot be copied, so the move is needed.
  return std::move(*db);
}

std::vector<Row> stored_rows(const px::Files& files) {
  SQLite::Database db = opened(files);
  std::vector<Row> rows;
  for (const char* table : {"block", "index_que", "pdx_pkg_index"}) {
    // A table name cannot be a bound parameter, hence the joined text. The order by id keeps two
    // readings comparable.
    SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY id");
    while (query.executeStep()) {
      Row row{table};
      for (int c = 0; c < query.getColumnCount(); ++c) {
        const SQLite::Column value = query.getColumn(c);
        // Take the type before getString, because SQLite leaves it undefined after a conversion.
        // NULL gives "null:" and an empty text "text:", while reals and blobs share "other".
        const char* type = value.isNull()      ? "null"
                           : value.isInteger() ? "integer"
                           : value.isText()    ? "text"
                                               : "other";
        row.push_back(std::string(type) + ":" + value.getString());
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::string integrity(const px::Files& files) {
  SQLite::Database db = opened(files);
  // Only the first result row is read, so a damaged file gives its first reported problem instead
  // of "ok".
  return db.execAndGet("PRAGMA integrity_check").getString();
}

}  // namespace pondrix::faults
