/*
 * Walks the active packages in ascending id and gives each one with a usable picture the next
 * number, leaving no gaps. The constructor collects the candidates; each next() passes them
 * through list(), which keeps the file already there, takes a prepared picture or decodes the
 * stored text. With stamps, `earlier_` holds what the previous listing recorded and `now_` builds
 * its successor, which finish() saves once the last candidate is passed.
 */
#include "store/package_listing.h"

#include <SQLiteCpp/Statement.h>

#include "store/package_pictures.h"
#include "store/prepared_pictures.h"

namespace pondrix {
namespace {

// Without stamps every active package is a candidate; an empty picture is found when
// its text is read.
std::vector<StampedPackage> unstamped_packages(SQLite::Database& db) {
  // The stamp 0 given here is a filler; the constructor replaces it with nullopt.
  SQLite::Statement rows(db, "SELECT id, name FROM block WHERE active = 1 ORDER BY id");
  std::vector<StampedPackage> out;
  while (rows.executeStep())
    out.push_back({rows.getColumn(0).getInt64(), rows.getColumn(1).getString(), 0});
  return out;
}

std::string count_text(const SQLite::Column& column) {
  return column.isNull() ? "0" : column.getString();
}

}  // namespace

PackageListing::PackageListing(SQLite::Database& db, px::Files& files, DecodePicture decode)
    : files_(files),
      decode_(std::move(decode)),
      stamped_(ensure_picture_stamps(db)),
      texts_(db),
      counts_(db, "SELECT likes, downloads FROM block WHERE id = ?") {
  for (auto& package : stamped_ ? stamped_packages(db) : unstamped_packages(db)) {
    candidates_.push_back({package.id, std::move(package.name),
                           stamped_ ? std::optional<int64_t>(package.stamp) : std::nullopt});
  }
  if (stamped_) earlier_ = WrittenPictures::load(files_);
}

std::vector<ListedPackage> PackageListing::next(size_t count) {
  std::vector<ListedPackage> listed;
  // `count` limits the packages listed, not the candidates tried, so a step can pass over many
  // that are left out.
  while (!done() && listed.size() < count) {
    if (auto package = list(candidates_[at_])) listed.push_back(std::move(*package));
    ++at_;
  }
  if (done()) finish();
  return listed;
}

std::optional<ListedPackage> PackageListing::list(const Candidate& candidate) {
  // The number is taken for good when `listed_` is set below. With candidates 5, 8 and 9 where 8
  // does not decode, 5 gets picture 1 and 9 gets picture 2.
  const int n = listed_ + 1;
  const auto& stamp = candidate.stamp;
  if (stamp && earlier_.undecodable(candidate.id, *stamp)) {
    // `now_` replaces the earlier record, so the mark has to be carried over or the next listing
    // would decode this picture again.
    now_.mark_undecodable(candidate.id, *stamp);
    return std::nullopt;
  }
  // The number is part of the check: when a package before this one drops out, the later ones move
  // down and their files must be replaced.
  if (stamp && earlier_.is_current(files_, n, candidate.id, *stamp)) {
    now_.keep(earlier_, n);
  } else {
    const Outcome outcome = stamp && take_prepared_picture(files_, candidate.id, *stamp, n)
                                ? Outcome::written
                                : write_picture(n, candidate.id);
    // A failed write is not marked, so the next listing tries that picture again.
    if (outcome == Outcome::undecodable && stamp) now_.mark_undecodable(candidate.id, *stamp);
    if (outcome != Outcome::written) return std::nullopt;
    if (stamp) now_.wrote(files_, n, candidate.id, *stamp);
  }
  listed_ = n;
  ListedPackage package{candidate.id, candidate.name};
  read_counts(package);
  return package;
}

PackageListing::Outcome PackageListing::write_picture(int n, int64_t id) {
  const auto text = texts_.of(id);
  // A package without a picture is not listed; without stamps it is found only here.
  if (!text || text->empty()) return Outcome::failed;
  const auto png = decode_(*text);
  if (!png) return Outcome::undecodable;
  return write_package_picture(files_, n, *png) ? Outcome::written : Outcome::failed;
}

void PackageListing::read_counts(ListedPackage& package) {
  counts_.bind(1, package.id);
  if (counts_.executeStep()) {
    package.likes = count_text(counts_.getColumn(0));
    package.downloads = count_text(counts_.getColumn(1));
  }
  counts_.reset();
}

void PackageListing::finish() {
  // An unchanged record is not written again: a repeat visit writes nothing at all.
  if (stamped_ && !(now_ == earlier_)) now_.save(files_);
  clear_prepared_pictures(files_);
}

std::vector<ListedPackage> list_package_pictures(SQLite::Database& db, px::Files& files,
                                                 const DecodePicture& decode) {
  PackageListing listing(db, files, decode);
  std::vector<ListedPackage> all;
  // The body runs at least once, so that finish() is reached even when there are no candidates.
  do {
    for (ListedPackage& package : listing.next(64)) all.push_back(std::move(package));
  } while (!listing.done());
  return all;
}

}  // namespace pondrix
