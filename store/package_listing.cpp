/*
 * Numbers the packages that have a usable picture and brings their picture files up to date,
 * rewriting only what changed. With stamps available, the record of the previous listing is
 * compared with the current stamps, and a new record is built up beside it as the loop runs.
 * Without them, the listing decodes every picture again.
 */
#include "store/package_listing.h"

#include <SQLiteCpp/Statement.h>

#include "store/package_pictures.h"
#include "store/picture_stamps.h"
#include "store/written_pictures.h"

namespace pondrix {
namespace {

// Every row read, decoded and written, for a database that cannot hold stamps.
std::vector<ListedPackage> list_unstamped(SQLite::Database& db, px::Files& files,
                                          const DecodePicture& decode) {
  SQLite::Statement rows(db, "SELECT id, name, img FROM block WHERE active = 1 ORDER BY id");
  std::vector<ListedPackage> listed;
  while (rows.executeStep()) {
    const std::string img = rows.getColumn(2).getString();
    if (img.empty()) continue;
    // The number comes from the packages listed so far, so a skipped one leaves no gap: if ids 4,
    // 5 and 6 are active and 5 does not decode, 4 gets picture 1 and 6 gets picture 2.
    const int n = static_cast<int>(listed.size()) + 1;
    const auto png = decode(img);
    if (!png || !write_package_picture(files, n, *png)) continue;
    listed.push_back({rows.getColumn(0).getInt64(), rows.getColumn(1).getString()});
  }
  return listed;
}

// The two failures are kept apart because undecodable text stays so until its stamp changes and
// can be remembered, whereas a failed read or write is tried again at the next listing.
enum class Outcome { written, undecodable, failed };

Outcome write_from_database(PictureTexts& texts, px::Files& files, const DecodePicture& decode,
                            int n, int64_t id) {
  const auto text = texts.of(id);
  if (!text) return Outcome::failed;
  const auto png = decode(*text);
  if (!png) return Outcome::undecodable;
  return write_package_picture(files, n, *png) ? Outcome::written : Outcome::failed;
}

}  // namespace

std::vector<ListedPackage> list_package_pictures(SQLite::Database& db, px::Files& files,
                                                 const DecodePicture& decode) {
  if (!ensure_picture_stamps(db)) return list_unstamped(db, files, decode);
  const WrittenPictures earlier = WrittenPictures::load(files);
  WrittenPictures now;
  PictureTexts texts(db);
  std::vector<ListedPackage> listed;
  for (auto& package : stamped_packages(db)) {
    const int n = static_cast<int>(listed.size()) + 1;
    // Known bad pictures are skipped without reading their text. The mark has to be copied over,
    // since the new record starts empty and would otherwise forget it.
    if (earlier.undecodable(package.id, package.stamp)) {
      now.mark_undecodable(package.id, package.stamp);
      continue;
    }
    if (earlier.is_current(files, n, package.id, package.stamp)) {
      now.keep(earlier, n);
    } else {
      const Outcome outcome = write_from_database(texts, files, decode, n, package.id);
      if (outcome == Outcome::undecodable) now.mark_undecodable(package.id, package.stamp);
      // Leaving before the push_back keeps the number free for the next package.
      if (outcome != Outcome::written) continue;
      now.wrote(files, n, package.id, package.stamp);
    }
    listed.push_back({package.id, std::move(package.name)});
  }
  // An unchanged record is not written again: a repeat visit writes nothing at all.
  if (!(now == earlier)) now.save(files);
  return listed;
}

}  // namespace pondrix
