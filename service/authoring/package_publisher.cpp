/*
 * Publishes an author's folder: add_package checks it, opens the store and recovers from earlier
 * runs, then publish_checked_package looks for name clashes and has the archives built. They are
 * written to a staging folder, which is renamed into the files folder while the store records the
 * package, so a failure before that leaves the files folder without it. Pictures are read and
 * checked a second time on the way into the archives. Refusals come back as problems in the
 * outcome, and exceptions thrown while building are turned into problems too.
 */
#include "service/authoring/package_publisher.h"

#include <system_error>

#include "platform/base64.h"
#include "service/authoring/bounded_file.h"
#include "service/authoring/index_csv_writer.h"
#include "service/authoring/package_narration.h"
#include "service/authoring/picture_rules.h"
#include "service/authoring/publication_recovery.h"
#include "service/authoring/staging_folder.h"
#include "service/authoring/zip_archive_writer.h"
#include "service/store/archive_files.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

// Reads a picture again for the archive and checks it again, so that a file changed
// since the folder was checked is not published unchecked.
std::string read_picture(const fs::path& dir, const PictureRule& rule) {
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

// Finds a rule by the picture's file name. A name without a rule is a mistake in this program, not
// in the author's folder, hence the logic_error.
PictureRule required_rule(const std::string& file) {
  for (const PictureRule& rule : required_question_pictures()) {
    if (rule.file == file) return rule;
  }
  throw std::logic_error("no picture rule for " + file);
}

void write_index_archive(const AuthorPackage& package, const fs::path& folder) {
  const std::string inner = package.name + "_index/";
  std::vector<std::string> captions;
  std::vector<ZipFileEntry> files;
  // Captions go in the order of the questions, since write_index_csv numbers them by position
  // while the pictures below use q.number; the two agree because the questions run from 1 without
  // gaps.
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
  for (const auto& [stem, voice] : voices) {
    files.push_back({inner + stem + "_voice.mp3", voice.mp3});
    files.push_back({inner + stem + "_voice.txt", voice.timing, true});
  }
}

void write_question_archive(const AuthorPackage& package, const QuestionFolder& q,
                            const QuestionNarration& voices, const fs::path& folder) {
  // Names in the archive carry the question number. For question 2 of "sea" the folder is
  // "sea_pdx2/", the background "2bg.jpg", the third pondrix "2dx3.png" and its enlargeable pair
  // "2dx3ks.png" and "2dx3kb.jpg".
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
  // A rename puts the whole folder in place in one step, but it works only within one file system.
  // The flag is set after it, so undo() does nothing when the rename itself failed.
  void place() {
    fs::rename(built_, target_);
    placed_ = true;
  }
  // Runs while another exception is being handled, so it must not throw; an error in moving back
  // is dropped and the first failure is the one reported.
  void undo() noexcept {
    std::error_code ignored;
    if (placed_) fs::rename(target_, built_, ignored);
    placed_ = false;
  }

 private:
  fs::path built_, target_;
  bool placed_ = false;
};

// Reading, narrating and zipping all come before the store is touched, so the transaction does not
// wait for them and their failures need no undoing.
int64_t build_and_place(const AuthorPackage& package, const fs::path& staging,
                        const fs::path& files, ContentStore& store) {
  const fs::path built = staging / package.name;
  fs::create_directory(built);
  write_index_archive(package, built);
  const std::vector<QuestionNarration> voices = narrate_package(package);
  // narrate_package returns one entry per question in package order, so the same index serves both
  // lists.
  for (std::size_t i = 0; i < package.questions.size(); ++i) {
    write_question_archive(package, package.questions[i], voices[i], built);
  }

  NewPackage row;
  row.name = package.name;
  row.img_base64 = px::encode_base64(read_picture(package.root, list_picture_rule()));
  row.active = package.active;
  row.questions = static_cast<int>(package.questions.size());

  Placement placement(built, files / package.name);
  try {
    // The store calls back to move the folder, which ties the move to the transaction. If anything
    // throws, before or after the move, the folder is taken back and the exception goes on to the
    // caller.
    return store.publish_package(row, [&] { placement.place(); });
  } catch (...) {
    placement.undo();
    throw;
  }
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
  // The store answers with the name as published, which may differ in case: adding "Sea" when
  // "sea" exists is refused with the extra explanation.
  if (const std::optional<std::string> taken = store.name_taken_by(package.name)) {
    const std::string same = *taken == package.name ? ""
                                                    : " (names that differ only in case "
                                                      "would share one folder on a device)";
    return {0,
            {(package.root / "package.json").generic_string() + ": a package named \"" + *taken +
             "\" is already published" + same}};
  }
  std::error_code error;
  // Looks at the entry itself, so even a link that leads nowhere counts as existing. Without this
  // test the later rename could replace an empty folder.
  if (fs::exists(fs::symlink_status(files / package.name, error))) {
    return {0,
            {(files / package.name).generic_string() +
             ": already exists, though no package of that name is published"}};
  }
  fs::create_directories(files);
  PublishOutcome outcome;
  // The staging folder lives inside the try block, so it is destroyed before a failure is turned
  // into a problem.
  try {
    const StagingFolder staging(files);
    outcome.id = build_and_place(package, staging.path(), files, store);
  } catch (const std::exception& e) {
    outcome.problems.push_back(e.what());
  }
  return outcome;
}

PublishOutcome add_package(const fs::path& data_dir, const fs::path& source,
                           const std::optional<StoreLocation>& store_location) {
  AuthorFolderCheck check = check_author_folder(source);
  // A refused folder ends here, before the data folder is created or a store opened.
  if (!check.ok()) return {0, std::move(check.problems)};
  fs::create_directories(data_dir);
  // Without a given location, the store is the SQLite database inside the data folder.
  const std::unique_ptr<ContentStore> store = open_store(store_location.value_or(
      StoreLocation{StoreKind::kSqlite, content_database(data_dir).string()}));
  // An earlier run killed half-way may have left its folder where this one goes.
  recover_and_log(data_dir, *store);
  return publish_checked_package(check.package, data_dir, *store);
}

}  // namespace pondrix::content
