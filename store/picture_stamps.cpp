#include "store/picture_stamps.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace pondrix {
namespace {

constexpr const char* kTable =
    "CREATE TABLE block_picture (id integer not null primary key, active boolean, "
    "listed integer, stamp integer)";

// The stamp is random so that a database made afresh never repeats the stamps of the
// one before it: the pictures written from the old one are then seen as changed.
constexpr const char* kFill =
    "INSERT OR REPLACE INTO block_picture SELECT id, active, img <> '', random() FROM block";

constexpr const char* kTriggers[] = {
    "CREATE TRIGGER block_picture_insert AFTER INSERT ON block BEGIN "
    "INSERT OR REPLACE INTO block_picture VALUES (new.id, new.active, new.img <> '', random()); "
    "END",
    // Counts are updated often and fire nothing; a change of `active` alone keeps the
    // stamp, as the picture itself is the same.
    "CREATE TRIGGER block_picture_update AFTER UPDATE OF id, img, active ON block BEGIN "
    "INSERT OR REPLACE INTO block_picture VALUES (new.id, new.active, new.img <> '', "
    "CASE WHEN old.id = new.id AND old.img IS new.img "
    "THEN coalesce((SELECT stamp FROM block_picture WHERE id = old.id), random()) "
    "ELSE random() END); "
    "DELETE FROM block_picture WHERE id = old.id AND old.id <> new.id; "
    "END",
    "CREATE TRIGGER block_picture_delete AFTER DELETE ON block BEGIN "
    "DELETE FROM block_picture WHERE id = old.id; "
    "END",
};

bool has_stamps(SQLite::Database& db) {
  SQLite::Statement query(
      db,
      "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'block_picture_%'");
  return query.executeStep() && query.getColumn(0).getInt() == 3;
}

}  // namespace

bool ensure_picture_stamps(SQLite::Database& db) {
  try {
    if (has_stamps(db)) return true;
    SQLite::Transaction transaction(db);
    db.exec("DROP TABLE IF EXISTS block_picture");
    db.exec(kTable);
    db.exec(kFill);
    for (const char* sql : kTriggers) db.exec(sql);
    transaction.commit();
    return true;
  } catch (const SQLite::Exception&) {
    return false;
  }
}

std::vector<StampedPackage> stamped_packages(SQLite::Database& db) {
  // `name` comes before `img` in a row, so reading it stays on the row's first page.
  SQLite::Statement rows(db,
                         "SELECT p.id, b.name, p.stamp FROM block_picture p JOIN block b "
                         "ON b.id = p.id WHERE p.active = 1 AND p.listed ORDER BY p.id");
  std::vector<StampedPackage> out;
  while (rows.executeStep())
    out.push_back({rows.getColumn(0).getInt64(), rows.getColumn(1).getString(),
                   rows.getColumn(2).getInt64()});
  return out;
}

PictureTexts::PictureTexts(SQLite::Database& db)
    : query_(db, "SELECT img FROM block WHERE id = ?") {}

std::optional<std::string> PictureTexts::of(int64_t id) {
  query_.bind(1, id);
  std::optional<std::string> text;
  if (query_.executeStep()) text = query_.getColumn(0).getString();
  // Reset at once, so that no read stays open between two looks.
  query_.reset();
  return text;
}

}  // namespace pondrix
