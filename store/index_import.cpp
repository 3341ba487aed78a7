/*
 * Stores a package's index as rows in two tables, one for the question and one for its install
 * state, inside a single transaction. Both public functions go through the same import routine.
 * Its `installed` flag decides whether earlier rows are removed first and the package is marked at
 * the end. A database that cannot be opened or an SQLite error gives false.
 */
#include "store/index_import.h"

#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "store/database.h"
#include "store/question_key.h"

namespace pondrix {
namespace {

void insert_question(SQLite::Statement& insert, const IndexRecord& record) {
  insert.bind(1, record.package);
  insert.bind(2, record.picture);
  insert.bind(3, record.question);
  insert.bind(4, record.type_que);
  insert.bind(5, record.active);
  insert.exec();
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so without
  // this the next record would fail.
  insert.reset();
}

void insert_question_archive(SQLite::Statement& insert, const std::string& package,
                             const IndexRecord& record) {
  insert.bind(1, record.package);
  // For package "abc" and number "3" the key is "abc_pdx3".
  insert.bind(2, question_key(package, record.number));
  insert.exec();
  insert.reset();
}

void insert_records(SQLite::Database& db, const std::string& package,
                    const std::vector<IndexRecord>& records) {
  SQLite::Statement question(db,
                             "INSERT INTO index_que (block_nm, img, que, type_que, active, "
                             "new_que) VALUES (?, ?, ?, ?, ?, '1')");
  SQLite::Statement archive(
      db, "INSERT INTO pdx_pkg_index (pkg_name, pdx_question, hasdownload) VALUES (?, ?, 0)");
  for (const IndexRecord& record : records) {
    // Another package's records would add questions to that package's chapter index.
    if (record.package != package) continue;
    insert_question(question, record);
    insert_question_archive(archive, package, record);
  }
}

// Removes the rows of the package's questions; returns how many it had.
int remove_earlier_questions(SQLite::Database& db, const std::string& package) {
  // Counted before the delete, as afterwards the answer would be 0.
  SQLite::Statement count(db, "SELECT count(*) FROM index_que WHERE block_nm = ?");
  count.bind(1, package);
  const int earlier = count.executeStep() ? count.getColumn(0).getInt() : 0;
  SQLite::Statement questions(db, "DELETE FROM index_que WHERE block_nm = ?");
  questions.bind(1, package);
  questions.exec();
  // The questions' own install marks go with these rows; the new rows start at 0.
  SQLite::Statement archives(db, "DELETE FROM pdx_pkg_index WHERE pkg_name = ?");
  archives.bind(1, package);
  archives.exec();
  return earlier;
}

void mark_installed(SQLite::Database& db, const std::string& package) {
  SQLite::Statement mark(db, "UPDATE block SET hasdownload = 1 WHERE name = ?");
  mark.bind(1, package);
  mark.exec();
}

bool import(const px::Files& files, const std::string& package,
            const std::vector<IndexRecord>& records, bool installed, int* earlier_questions) {
  try {
    auto db = open_database(files);
    if (!db) return false;
    // Declared after the connection, so it is destroyed first: an exception before the commit
    // rolls everything back while the database is still open.
    SQLite::Transaction transaction(*db);
    // Must come before the inserts, or it would delete the new rows too.
    const int earlier = installed ? remove_earlier_questions(*db, package) : 0;
    insert_records(*db, package, records);
    if (installed) mark_installed(*db, package);
    transaction.commit();
    // Set only after the commit, so a failed import leaves the caller's value untouched.
    if (earlier_questions) *earlier_questions = earlier;
    return true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: importing the index of " << package << " failed: " << e.what() << '\n';
    return false;
  }
}

}  // namespace

bool import_index_records(const px::Files& files, const std::string& package,
                          const std::vector<IndexRecord>& records) {
  return import(files, package, records, false, nullptr);
}

// With no record matching `package`, the earlier questions are still removed and the mark still
// set.
bool import_installed_index(const px::Files& files, const std::string& package,
                            const std::vector<IndexRecord>& records, int* earlier_questions) {
  return import(files, package, records, true, earlier_questions);
}

}  // namespace pondrix
