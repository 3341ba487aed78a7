#include "store/install_marks.h"

#include <charconv>
#include <functional>
#include <iostream>
#include <string_view>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"
#include "store/question_key.h"

namespace pondrix {
namespace {

// No database, no row, a NULL value and a failed query all come back as nullopt. Only the first
// row is looked at, so with duplicates the lowest id decides, even when its value is NULL.
std::optional<int64_t> read_mark(const px::Files& files, const char* sql, const std::string& key) {
  try {
    auto db = open_database(files);
    if (!db) return std::nullopt;
    SQLite::Statement query(*db, sql);
    query.bind(1, key);
    if (query.executeStep() && !query.getColumn(0).isNull()) return query.getColumn(0).getInt64();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading an install mark failed: " << e.what() << '\n';
  }
  return std::nullopt;
}

// The SQL passed in must take the mark as its first parameter and the key as its second. An update
// that matches no row still returns true.
bool write_mark(const px::Files& files, const char* sql, const std::string& key, bool installed) {
  try {
    auto db = open_database(files);
    if (!db) return false;
    SQLite::Statement update(*db, sql);
    update.bind(1, installed ? 1 : 0);
    update.bind(2, key);
    update.exec();
    return true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: setting an install mark failed: " << e.what() << '\n';
    return false;
  }
}

// The number N of a key `<package>_pdx<N>` as question_key writes it (digits, no leading
// zero); 0 for a key of another package or of no question.
int number_of_key(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return 0;
  const std::string_view digits = key.substr(prefix.size());
  if (digits.empty() || digits.front() == '0') return 0;
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return ec == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

// Visits the `pdx_pkg_index` rows of the package's questions in stored order, as their
// number and mark (no value reads as 0); the visit returns false to read no further, and
// the rest of the table is then not read at all. A number's first row is its mark, as for
// question_install_mark: the visit sees the later ones too.
void scan_question_marks(SQLite::Database& db, const std::string& package,
                         const std::function<bool(int number, int64_t mark)>& visit) {
  const std::string prefix = question_key(package, "");
  SQLite::Statement rows(db,
                         "SELECT pdx_question, hasdownload FROM pdx_pkg_index "
                         "WHERE instr(pdx_question, ?) = 1 ORDER BY id");
  rows.bind(1, prefix);
  while (rows.executeStep()) {
    const int number = number_of_key(rows.getColumn(0).getString(), prefix);
    const SQLite::Column mark = rows.getColumn(1);
    if (number > 0 && !visit(number, mark.isNull() ? 0 : mark.getInt64())) return;
  }
}

// Visits the first row of each question 1 to m of `package` (m: its rows in `index_que`),
// in stored order, with whether it is installed; the visit returns false to read no
// further. Returns m, or nullopt when the read failed.
std::optional<int64_t> visit_package_questions(
    const px::Files& files, const std::string& package,
    const std::function<bool(int number, bool installed)>& visit) {
  try {
    auto db = open_database(files);
    if (!db) return std::nullopt;
    SQLite::Statement count(*db, "SELECT COUNT(*) FROM index_que WHERE block_nm = ?");
    count.bind(1, package);
    if (!count.executeStep()) return std::nullopt;
    const int64_t questions = count.getColumn(0).getInt64();
    std::vector<char> seen(static_cast<size_t>(questions) + 1, 0);
    scan_question_marks(*db, package, [&](int number, int64_t mark) {
      if (number > questions || seen[static_cast<size_t>(number)]) return true;
      seen[static_cast<size_t>(number)] = 1;
      return visit(number, mark == 1);
    });
    return questions;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading the questions to fetch failed: " << e.what() << '\n';
    return std::nullopt;
  }
}

}  // namespace

std::optional<int64_t> package_install_mark(const px::Files& files, const std::string& name) {
  return read_mark(files, "SELECT hasdownload FROM block WHERE name = ? ORDER BY id", name);
}

bool set_package_install_mark(const px::Files& files, const std::string& name, bool installed) {
  return write_mark(files, "UPDATE block SET hasdownload = ? WHERE name = ?", name, installed);
}

// A read that failed also ends up as 0 here, so the caller cannot tell it from a question that is
// not installed.
int64_t question_install_mark(const px::Files& files, const std::string& package, int number) {
  const auto mark =
      read_mark(files, "SELECT hasdownload FROM pdx_pkg_index WHERE pdx_question = ? ORDER BY id",
                question_key(package, std::to_string(number)));
  return mark.value_or(0);
}

bool set_question_install_mark(const px::Files& files, const std::string& package, int number,
                               bool installed) {
  return write_mark(files, "UPDATE pdx_pkg_index SET hasdownload = ? WHERE pdx_question = ?",
                    question_key(package, std::to_string(number)), installed);
}

std::vector<bool> question_install_marks(const px::Files& files, const std::string& package,
                                         int first, int last) {
  const int count = last >= first ? last - first + 1 : 0;
  std::vector<bool> marks(static_cast<size_t>(count), false);
  std::vector<bool> seen(marks.size(), false);
  int unseen = count;
  try {
    auto db = open_database(files);
    if (!db || count == 0) return marks;
    scan_question_marks(*db, package, [&](int number, int64_t mark) {
      if (number < first || number > last) return true;
      const auto k = static_cast<size_t>(number - first);
      if (!seen[k]) {
        seen[k] = true;
        marks[k] = mark == 1;
        --unseen;
      }
      return unseen > 0;
    });
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading install marks failed: " << e.what() << '\n';
    return std::vector<bool>(marks.size(), false);
  }
  return marks;
}

std::vector<int> questions_not_installed(const px::Files& files, const std::string& package) {
  std::vector<char> installed;
  const auto questions = visit_package_questions(files, package, [&](int number, bool on) {
    if (installed.size() <= static_cast<size_t>(number)) installed.resize(number + 1, 0);
    installed[static_cast<size_t>(number)] = on;
    return true;
  });
  std::vector<int> missing;
  for (int64_t n = 1; n <= questions.value_or(0); ++n)
    if (static_cast<size_t>(n) >= installed.size() || !installed[static_cast<size_t>(n)])
      missing.push_back(static_cast<int>(n));
  return missing;
}

bool some_question_not_installed(const px::Files& files, const std::string& package) {
  int64_t installed = 0;
  bool found = false;
  const auto questions = visit_package_questions(files, package, [&](int, bool on) {
    installed += on;
    found = !on;
    return on;
  });
  // A question without a row of its own is not installed either.
  return questions && (found || installed < *questions);
}

}  // namespace pondrix
