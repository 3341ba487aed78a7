/*
 * Stores the records of one package's index in two tables, with the package's install mark set
 * alongside when the caller wants it. Both public functions go through import, which opens the
 * database, starts a transaction, runs the inserts and commits last. A statement that throws
 * leaves before the commit, and the transaction's destructor then rolls back what was already
 * inserted.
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
  // SQLite refuses new bindings on a statement that has run and not been reset, so without this
  // the next record would fail. A reset keeps the old values, which is why all five are bound
  // again for each record.
  insert.reset();
}

// The key joins the package being installed with field 1 as text: package "abc" and number "3"
// give "abc_pdx3", the form the question marks are later looked up by.
void insert_question_archive(SQLite::Statement& insert, const std::string& package,
                             const IndexRecord& record) {
  insert.bind(1, record.package);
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

// Relies on the caller's transaction: the mark becomes visible to other connections only when
// import commits, together with the rows.
void mark_installed(SQLite::Database& db, const std::string& package) {
  SQLite::Statement mark(db, "UPDATE block SET hasdownload = 1 WHERE name = ?");
  mark.bind(1, package);
  mark.exec();
}

bool import(const px::Files& files, const std::string& package,
            const std::vector<IndexRecord>& records, bool set_mark) {
  try {
    auto db = open_database(files);
    if (!db) return false;
    SQLite::Transaction transaction(*db);
    insert_records(*db, package, records);
    if (set_mark) mark_installed(*db, package);
    transaction.commit();
    return true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: importing the index of " << package << " failed: " << e.what() << '\n';
    return false;
  }
}

}  // namespace

bool import_index_records(const px::Files& files, const std::string& package,
                          const std::vector<IndexRecord>& records) {
  return import(files, package, records, false);
}

bool import_installed_index(const px::Files& files, const std::string& package,
                            const std::vector<IndexRecord>& records) {
  return import(files, package, records, true);
}

}  // namespace pondrix
