/*
 * Turns a checked author's folder into zip archives plus a catalogue row, and puts both in place
 * together. Adding and updating share one path: check the folder, open the store, run recovery,
 * then refuse on the package's name or go on to build. The build fills a staging folder and hands
 * the row, the built folder and its target to a callback. That callback gives the store a function
 * that moves the folder, so the move happens during the store's call and is undone if the call
 * throws. Refusals and exceptions caught while building come back as problems in PublishOutcome.
 */
#include "service/authoring/package_publisher.h"

#include <chrono>
#include <system_error>

#include "platform/base64.h"
#include "service/authoring/bounded_file.h"
#include "service/authoring/index_csv_writer.h"
#include "service/authoring/package_narration.h"
#include "service/authoring/picture_rules.h"
#include "service/authoring/publication_recovery.h"
#include "service/authoring/staging_folder.h"
#include "service/authoring/version_marker.h"
#include "service/authoring/version_placement.h"
#include "service/authoring/zip_archive_writer.h"
#include "service/store/archive_files.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

// Reads a picture again for the archive and checks it again, so that a file changed
// since the folder was checked is not published unchecked.
std::string read_picture(const fs::path& dir, const PictureRule& rule) {
  // The size bound and the refusal of links hold for this second read too. Either failure throws
  // with the file's name, and built_and_placed turns the exception into a problem of the outcome.
  auto bytes = read_bounded_file(dir / rule.file, kMaxPictureBytes);
  if (auto* refused = std::get_if<FileRefused>(&bytes)) {
    throw std::runtime_error((dir / rule.file).generic_string() + ": " + refused->reason);
  }
  std::string data = std::get<std::string>(std::move(bytes));
  if (auto why = picture_problem(data, rule)) {
    throw std::runtime_error((dir / rule.file).generic_string() + ": " + *why +
                             " (changed while publishing)");
  }
  return data;
}

// The names looked up are written in this file, not taken from the author's folder, so a miss is a
// mistake in the program and throws logic_error.
PictureRule required_rule(const std::string& file) {
  for (const PictureRule& rule : required_question_pictures()) {
    if (rule.file == file) return rule;
  }
  throw std::logic_error("no picture rule for " + file);
}

// For a package "sea" with two questions the entries are sea_index/sea_index.csv,
// sea_index/sea_index1.png and sea_index/sea_index2.png.
void write_index_archive(const AuthorPackage& package, const fs::path& folder) {
  const std::string inner = package.name + "_index/";
  std::vector<std::string> captions;
  std::vector<ZipFileEntry> files;
  // write_index_csv numbers captions by position, so package.questions must be in number order
  // without gaps, or a caption would land on another question's line.
  for (const QuestionFolder& q : package.questions) captions.push_back(q.caption);
  files.push_back(
      {inner + package.name + "_index.csv", write_index_csv(package.name, captions), true});
  for (const QuestionFolder& q : package.questions) {
    files.push_back({inner + index_picture_name(package.name, q.number),
                     read_picture(q.dir, required_rule("index.png"))});
  }
  write_zip_archive(folder / index_archive_file(package.name), inner, files);
}

// Each narrated page's audio and timing file, beside the pictures under the page's own stem
// ("pondrix3_voice.mp3"). The audio is compressed already; the timing text is deflated.
void add_narration(const QuestionNarration& voices, const std::string& inner,
                   std::vector<ZipFileEntry>& files) {
  // The map is ordered by stem, so the entries come in the same order at each build: "pondrix1",
  // then "question", then "truth".
  for (const auto& [stem, voice] : voices) {
    files.push_back({inner + stem + "_voice.mp3", voice.mp3});
    files.push_back({inner + stem + "_voice.txt", voice.timing, true});
  }
}

// Question 3 of "sea" goes under sea_pdx3/ as 3bg.jpg, 3lp.png, 3dx1.png and so on, then
// 3truth.jpg and the narration. If pondrix 2 is enlargeable, 3dx2ks.png and 3dx2kb.jpg are added.
// The pictures are all held in memory until the archive is written.
void write_question_archive(const AuthorPackage& package, const QuestionFolder& q,
                            const QuestionNarration& voices, const fs::path& folder) {
  const std::string n = std::to_string(q.number);
  const std::string inner = package.name + "_pdx" + n + "/";
  std::vector<ZipFileEntry> files;
  files.push_back({inner + n + "bg.jpg", read_picture(q.dir, required_rule("bg.jpg"))});
  files.push_back({inner + n + "lp.png", read_picture(q.dir, required_rule("question.png"))});
  for (int k = 1; k <= kPondrixesPerQuestion; ++k) {
    const std::string pondrix = inner + n + "dx" + std::to_string(k);
    files.push_back({pondrix + ".png",
                     read_picture(q.dir, required_rule("pondrix" + std::to_string(k) + ".png"))});
  }
  for (int k : q.enlargeable) {
    const std::string pondrix = inner + n + "dx" + std::to_string(k);
    files.push_back({pondrix + "ks.png", read_picture(q.dir, pondrix_small_rule(k))});
    files.push_back({pondrix + "kb.jpg", read_picture(q.dir, pondrix_large_rule(k))});
  }
  files.push_back({inner + n + "truth.jpg", read_picture(q.dir, required_rule("truth.jpg"))});
  add_narration(voices, inner, files);
  write_zip_archive(folder / question_archive_file(package.name, q.number), inner, files);
}

// Moves the built folder into place; undone when the transaction then fails.
class Placement {
 public:
  Placement(fs::path built, fs::path target)
      : built_(std::move(built)), target_(std::move(target)) {}
  // The marker is written while the folder is still in staging, so the target name never appears
  // without one. Staging inside DATA/files keeps both paths on one file system, which rename
  // needs. placed_ is set last, so a rename that throws leaves undo nothing to move back.
  void place(int64_t version) {
    write_version_marker(built_, {version, ""});
    fs::rename(built_, target_);
    placed_ = true;
  }
  // Called while another exception is being handled, so it must not throw: the rename's own error
  // is dropped and the first failure stays the one reported. Before a finished place, or a second
  // time, it does nothing.
  void undo() noexcept {
    std::error_code ignored;
    if (placed_) fs::rename(target_, built_, ignored);
    placed_ = false;
  }

 private:
  fs::path built_, target_;
  bool placed_ = false;
};

// The publication's time: versions are told apart across data folders by it.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The archives of every question and the index in staging/<name>; the catalogue row
// that goes with them.
NewPackage build_package_folder(const AuthorPackage& package, const fs::path& built) {
  fs::create_directory(built);
  write_index_archive(package, built);
  // One entry per question in the package's order, so voices[i] belongs to questions[i] below. A
  // page that cannot be narrated throws here, before any question archive is written.
  const std::vector<QuestionNarration> voices = narrate_package(package);
  for (std::size_t i = 0; i < package.questions.size(); ++i) {
    write_question_archive(package, package.questions[i], voices[i], built);
  }
  NewPackage row;
  row.name = package.name;
  row.img_base64 = px::encode_base64(read_picture(package.root, list_picture_rule()));
  row.active = package.active;
  row.questions = static_cast<int>(package.questions.size());
  // Taken after the archives are written, so the version is the time the build ended, not when it
  // began.
  row.version = now_ms();
  return row;
}

// Runs place only on a complete build. The outcome is assigned after place returns, so on a
// failure id and version stay 0 and only the problem is filled in.
template <class Place>
PublishOutcome built_and_placed(const AuthorPackage& package, const fs::path& data_dir,
                                const Place& place) {
  const fs::path files = files_folder(data_dir);
  fs::create_directories(files);
  PublishOutcome outcome;
  try {
    // Lives to the end of the try block, so the built folder's path stays usable during the whole
    // of place, including an undo that moves the folder back.
    const StagingFolder staging(files);
    const fs::path built = staging.path() / package.name;
    outcome = place(build_package_folder(package, built), built, files / package.name);
  } catch (const std::exception& e) {
    outcome.problems.push_back(e.what());
  }
  return outcome;
}

std::string manifest_problem(const AuthorPackage& package, const std::string& what) {
  return (package.root / "package.json").generic_string() + ": " + what;
}

// The list must not be empty: ok() looks at nothing else, and an empty one would pass for a
// publication with id 0.
PublishOutcome refused(std::vector<std::string> problems) {
  PublishOutcome outcome;
  outcome.problems = std::move(problems);
  return outcome;
}

using CheckedPublication = PublishOutcome (*)(const AuthorPackage&, const fs::path&, ContentStore&);

// Checks the folder, and only when it passes opens the store, clears what an
// interrupted run left and publishes.
PublishOutcome check_and_publish(const fs::path& data_dir, const fs::path& source,
                                 const std::optional<StoreLocation>& store_location,
                                 CheckedPublication publish) {
  AuthorFolderCheck check = check_author_folder(source);
  if (!check.ok()) return refused(std::move(check.problems));
  fs::create_directories(data_dir);
  // The default store is a file inside the data folder, so that folder has to be created first.
  const std::unique_ptr<ContentStore> store = open_store(store_location.value_or(
      StoreLocation{StoreKind::kSqlite, content_database(data_dir).string()}));
  // Must come before publish: a folder left under the package's name by an interrupted run would
  // otherwise be met by the check for an existing folder there.
  recover_and_log(data_dir, *store);
  return publish(check.package, data_dir, *store);
}

}  // namespace

fs::path content_database(const fs::path& data_dir) {
  return data_dir / "content.sqlite";
}

fs::path files_folder(const fs::path& data_dir) {
  return data_dir / "files";
}

PublishOutcome publish_checked_package(const AuthorPackage& package, const fs::path& data_dir,
                                       ContentStore& store) {
  const fs::path files = files_folder(data_dir);
  // The store answers with the spelling it holds, which may differ in case. With "Sea" published,
  // a folder named "sea" gets the first message and "Sea" itself the second.
  if (const std::optional<std::string> taken = store.name_taken_by(package.name)) {
    if (*taken != package.name) {
      return refused(
          {manifest_problem(package, "a package named \"" + *taken +
                                         "\" is already published (names that differ only "
                                         "in case would share one folder on a device)")});
    }
    return refused(
        {manifest_problem(package, "a package named \"" + *taken +
                                       "\" is already published (an unpublished one keeps "
                                       "its name); pondrix-content update-package "
                                       "publishes a new version of it")});
  }
  // symlink_status looks at the entry itself, so a link whose target is gone still counts as
  // existing.
  std::error_code error;
  if (fs::exists(fs::symlink_status(files / package.name, error))) {
    return refused({(files / package.name).generic_string() +
                    ": already exists, though no package of that name is published"});
  }
  return built_and_placed(
      package, data_dir, [&](const NewPackage& row, const fs::path& built, const fs::path& target) {
        Placement placement(built, target);
        try {
          // The folder moves while the store's transaction is open. If the store throws after the
          // move, the catch takes the folder out of place again and rethrows, so that
          // built_and_placed can record the message.
          const int64_t id = store.publish_package(row, [&] { placement.place(row.version); });
          return PublishOutcome{id, row.version, {}, row.name};
        } catch (...) {
          placement.undo();
          throw;
        }
      });
}

PublishOutcome update_checked_package(const AuthorPackage& package, const fs::path& data_dir,
                                      ContentStore& store) {
  const std::optional<std::string> published = store.name_taken_by(package.name);
  if (!published) {
    return refused({manifest_problem(package, "no package named \"" + package.name +
                                                  "\" is published; pondrix-content add-package "
                                                  "publishes a new one")});
  }
  // An update needs the exact spelling, because the archive names and the folders inside them are
  // built from package.name.
  if (*published != package.name) {
    return refused({manifest_problem(package, "the package is published as \"" + *published +
                                                  "\"; its name cannot change, as devices keep its "
                                                  "folders under it")});
  }
  const fs::path folder = files_folder(data_dir) / package.name;
  std::error_code error;
  // A folder that is missing altogether is not a link and passes this check.
  if (fs::is_symlink(fs::symlink_status(folder, error))) {
    return refused({folder.generic_string() + ": is a link; archives are kept in a real folder"});
  }
  return built_and_placed(
      package, data_dir, [&](const NewPackage& row, const fs::path& built, const fs::path& target) {
        VersionPlacement placement(built, target, row.questions);
        // Filled by the callback with the number the store passes, so the outcome reports the
        // version that was placed, even where it is not row.version.
        int64_t version = 0;
        try {
          const int64_t id = store.update_package(row, [&](int64_t placed) {
            version = placed;
            placement.place(placed);
          });
          return PublishOutcome{id, version, {}, row.name};
        } catch (...) {
          placement.undo();
          throw;
        }
      });
}

PublishOutcome add_package(const fs::path& data_dir, const fs::path& source,
                           const std::optional<StoreLocation>& store_location) {
  return check_and_publish(data_dir, source, store_location, &publish_checked_package);
}

PublishOutcome update_package(const fs::path& data_dir, const fs::path& source,
                              const std::optional<StoreLocation>& store_location) {
  return check_and_publish(data_dir, source, store_location, &update_checked_package);
}

}  // namespace pondrix::content
