#pragma once
// What the content service keeps: the catalogue with its counters, the contest's open
// questions and the push registrations. The service and the authoring tool talk only
// to this interface, so that a server database can take SQLite's place.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content {

struct PackageRecord {
  int64_t id = 0;
  std::string name;
  std::string img_base64;  // the packages-screen picture, a Base64 PNG
  int64_t likes = 0;
  int64_t downloads = 0;
  bool active = true;
  int questions = 0;
  bool unpublished = false;  // listed nowhere any more; its archives are still served
  int64_t version = 0;       // see NewPackage::version
};

struct CounterRecord {
  std::string name;
  int64_t likes = 0;
  int64_t downloads = 0;
  // The package's version: a device that stored another one learns from it that the
  // package changed (its picture, its questions) and offers the new one.
  int64_t version = 0;
};

struct OpenQuestion {
  int64_t id = 0;
  std::string question;
  std::string status;
};

struct DeviceRegistration {
  std::string application;
  std::string push_token;
  std::string language;
  std::string hwid;
  int64_t timezone = 0;
  int device_type = 0;
};

struct NewPackage {
  std::string name;
  std::string img_base64;
  bool active = true;
  int questions = 0;
  // Each publication of a package gets a version of its own, greater than the one
  // before: the publication's time in milliseconds, so that two data folders (a
  // preview made again from scratch) never give one package the same version for
  // different contents. 0 stands for a package published before versions were kept.
  int64_t version = 0;
};

// Every package's name, listed, hidden or unpublished, with its version.
using PublishedVersions = std::map<std::string, int64_t>;

enum class Counter { kLikes, kDownloads };

// kBusy: the store's lock was not had in time; kUnreachable: the store could not be
// reached at all (its server down or restarting); kFailed: any other failure.
enum class CountResult { kCounted, kNoSuchPackage, kBusy, kUnreachable, kFailed };

// Runs once, possibly on another thread, when an increment is on disk or has failed
// (kBusy, kUnreachable, kFailed: nothing was changed).
using CountDone = std::function<void(CountResult)>;

// What a backend answers for a group of counts that was rolled back whole: every
// request in it is told why (kBusy, kUnreachable: try again later), and the log says
// so, at most once a second.
std::vector<CountResult> counts_not_written(size_t size, CountResult why, const char* detail);

// Seconds since 1970, as the stores keep a registration's time.
int64_t unix_now();

// The store could not get its lock in time; the caller answers "try again later"
// rather than dropping the change.
class StoreBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Any other failure of the store (a broken file, a full disk).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store's server cannot be reached: it is down or restarting, or the connection to
// it was lost. The service answers reads from what it kept and writes "try again
// later" until it is back.
class StoreUnreachable : public StoreError {
 public:
  using StoreError::StoreError;
};

struct StoreSnapshot;
struct SnapshotFigures;

class ContentStore {
 public:
  virtual ~ContentStore() = default;

  // A number that changes whenever a write committed since the last call, by this
  // process or another, may have changed what the reads below return, likes and
  // downloads apart: every backend keeps it in the store itself and moves it on in the
  // transaction of each such write, so every process that shares the store sees it.
  // Counts move all the time and would throw away every cached reply that carries them,
  // so they leave it alone: a reader of counts reads them again when it wants them
  // newer. Read it before the reads it is to stand for.
  virtual uint64_t version() = 0;
  // The version for a request's cached replies, which a backend may keep between
  // calls instead of asking the store each time: a change committed by another
  // process shows in it within a moment (at once where there is nothing to keep, as
  // with SQLite's local file; PostgreSQL is told by a notification, normally within a
  // millisecond, and looks again at least once a second), one committed by this
  // process at once. A health check asks version(), which always asks the store.
  virtual uint64_t recent_version() { return version(); }

  // Active packages with an id above after_id (all active ones without it), by id.
  // An unpublished package is never among them.
  virtual std::vector<PackageRecord> active_packages_after(std::optional<int64_t> after_id) = 0;
  // Every package, listed, hidden or unpublished, by id.
  virtual std::vector<PackageRecord> all_packages() = 0;
  // Every package's counters but an unpublished one's.
  virtual std::vector<CounterRecord> counters() = 0;
  // Adds one to a package's counter; the caller is not held while it is written.
  virtual void count(Counter counter, std::string name, CountDone done) = 0;
  // One more download of a published package, kept in memory and written within a
  // second (StoreOptions::downloads_flush_ms), and when the store is closed: a process
  // killed outright loses the downloads of that last stretch, never a like. A store
  // that cannot be written keeps none.
  virtual void tally_download(std::string_view name) = 0;
  // Writes the tallied downloads now; false when the store did not take them all
  // (those are kept and tried again within the window).
  virtual bool flush_downloads() = 0;
  // Returns false, changing nothing, when no published package has that name.
  virtual bool set_active(std::string_view name, bool active) = 0;
  // Takes a published package out of the catalogue and the counters for good. Its row
  // stays, and with it its name, which is not published again, and its archives, which
  // are still served to the devices that installed it. Returns false, changing nothing,
  // when no published package has that name.
  virtual bool unpublish(std::string_view name) = 0;

  // count(), waited for: false when no package has that name; throws StoreBusy,
  // StoreUnreachable or StoreError when the like or download could not be written.
  bool add_like(std::string_view name);
  bool add_download(std::string_view name);

  // Inserts the catalogue row and runs place_files inside one transaction: when
  // place_files throws, the row is not kept. Throws StoreError for a taken name (one
  // that equals a published name without regard to case).
  virtual int64_t publish_package(const NewPackage& package,
                                  const std::function<void()>& place_files) = 0;
  // Replaces the row of the package that has exactly package.name (listed, hidden or
  // unpublished) by package's picture and questions under a new version, keeping its
  // id, its counts and whether it is listed, and brings an unpublished one back. The
  // new version is package.version, or one more than the stored one where that is not
  // less (a clock set back, two updates in one millisecond). place_files is given it
  // and runs inside the same transaction, so that when it throws the row stays as it
  // was. Returns the id; throws StoreError when no package has that name.
  virtual int64_t update_package(const NewPackage& package,
                                 const std::function<void(int64_t version)>& place_files) = 0;
  // The published name that equals name without regard to case, if any: a device
  // whose file system ignores case would keep both packages in one folder.
  virtual std::optional<std::string> name_taken_by(std::string_view name) = 0;
  // The exact names of every package, listed, hidden or unpublished: those whose
  // archives are served. Read once per version and kept, so that an archive request
  // does not ask the store whether its package is published.
  virtual std::vector<std::string> package_names() = 0;

  virtual std::vector<OpenQuestion> open_questions() = 0;
  virtual int64_t add_open_question(std::string_view question, std::string_view status) = 0;

  // One registration per hwid; a repeat replaces the earlier one. Returns false,
  // storing nothing, when the disk is so full that the room left is kept for the
  // likes and downloads, which matter more than a push registration.
  virtual bool save_registration(const DeviceRegistration& registration) = 0;

  // Runs body with the published names and versions while no publication or update can
  // commit, in this process or another: a package folder without a row then is one
  // whose publication died, and one of another version one whose update died. body
  // should be quick; it holds up every writer.
  virtual void while_publications_held(
      const std::function<void(const PublishedVersions& published)>& body) = 0;

  // Everything the store holds, read in one transaction, so that counts are
  // consistent with each other even while the service writes.
  virtual StoreSnapshot snapshot() = 0;
  // Writes a snapshot into this store in one transaction, ids and counters as they
  // are, and reads the figures of what it wrote back inside it: it commits only when
  // they are the snapshot's, and returns them. Throws StoreError, writing nothing,
  // when they differ, and unless the store holds nothing (no package, no open
  // question, no push registration): a copy never merges into a store in use.
  virtual SnapshotFigures import_snapshot(const StoreSnapshot& snapshot) = 0;
};

}  // namespace pondrix::content
