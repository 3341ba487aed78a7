/*
 * Builds the archives for the "sea" package and drives the download scene through the app's shared
 * state. The constructor lists the package and settles on the packages screen. A test may then put
 * index rows in place, and one of the enter functions fills the state the scene starts from before
 * switching to it. The remaining methods read back what the run left: marks, the indicator, the
 * next screen's side and stray files.
 */
#include "tests/packages/new_index_fixture.h"

#include <fstream>
#include <iterator>
#include <random>

#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace pondrix::test {

using px::test::dir_entry;
using px::test::file_entry;

// The six fields stand in the order in which install_index_rows() fills an IndexRecord.
const std::string kIndexCsv =
    "1|sea|zebra.png|Why do zebras have stripes000 and spots?|1|1\n"
    "2|sea|whale.png|Why can't whales breathe under water?|0|1\n";

namespace {

// Seeded with the size, so the same padding gives the same bytes on every run. Zero adds no entry
// at all.
void add_noise(std::vector<px::test::ZipEntry>& entries, const std::string& file, size_t bytes) {
  if (bytes == 0) return;
  std::mt19937 random(static_cast<unsigned>(bytes));
  std::string noise(bytes, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  entries.push_back(file_entry(file, noise));
}

}  // namespace

std::string good_index_archive(size_t padding) {
  // .DS_Store and __MACOSX are what macOS leaves in archives; they ride along with the real files.
  std::vector<px::test::ZipEntry> entries = {
      dir_entry("sea_index/"),
      file_entry("sea_index/sea_index.csv", kIndexCsv),
      file_entry("sea_index/.DS_Store", "finder"),
      file_entry("sea_index/sea_index1.png", png_bytes(40, 30)),
      file_entry("sea_index/sea_index2.png", png_bytes(40, 30)),
      file_entry("__MACOSX/sea_index/._sea_index.csv", "fork")};
  add_noise(entries, "sea_index/sea_cover.jpg", padding);
  return px::test::zip_bytes(entries);
}

std::string good_question_archive(int n, size_t padding) {
  // Folder and file name prefix in one: n = 2 gives "sea_pdx2/2", hence "sea_pdx2/2lp.png" and
  // "sea_pdx2/2dx1.png".
  const std::string folder = "sea_pdx" + std::to_string(n) + "/" + std::to_string(n);
  std::vector<px::test::ZipEntry> entries = {file_entry(folder + "lp.png", png_bytes(20, 20)),
                                             file_entry(folder + "dx1.png", png_bytes(20, 20)),
                                             file_entry("__MACOSX/._x", "fork")};
  add_noise(entries, folder + "truth.jpg", padding);
  return px::test::zip_bytes(entries);
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string corrupt_archive(const std::string& good) {
  px::test::TempDir dir;
  const auto file = dir / "a.zip";
  // The unnamed stream closes at the end of this statement, so the whole archive is on disk before
  // its checksum is damaged.
  std::ofstream(file, std::ios::binary) << good;
  px::test::corrupt_crc(file, 1);
  return read_bytes(file);
}

// The entry that climbs out comes last, after an ordinary index file and question picture.
// Unpacked into the documents folder, it would land beside that folder, where strays() finds it.
std::string climbing_archive() {
  px::test::TempDir dir;
  const auto file = dir / "a.zip";
  px::test::write_raw_zip(
      file, {file_entry("sea_index/sea_index.csv", kIndexCsv),
             file_entry("sea_pdx1/1lp.png", "png"), file_entry("../escaped.txt", "out")});
  return read_bytes(file);
}

NewIndexTest::NewIndexTest() {
  insert_catalogue_package(h.platform().files(), {"3", "sea", png_base64(8, 8), "0", "0", "1"});
  h.go("index_menu2");  // the screen the download starts from
  // EXPECT rather than ASSERT, because a fatal assertion returns and cannot be used in a
  // constructor.
  EXPECT_TRUE(h.settle());
  service_requests();
}

void NewIndexTest::install_index_rows(int questions) {
  std::vector<IndexRecord> records;
  for (int n = 1; n <= questions; ++n)
    records.push_back(
        {std::to_string(n), "sea", "q.png", "Why " + std::to_string(n) + "?", "1", "1"});
  // A failure here leaves only this function, before the mark is set; the calling test carries on.
  ASSERT_TRUE(import_index_records(files(), "sea", records));
  set_package_install_mark(files(), "sea", true);
}

void NewIndexTest::enter(Stage stage, const std::string& package, int question) {
  h.state().blk_nm = package;
  h.state().block_name_send = package;
  // 2 makes the scene fetch the index archive, 3 the archive of the question in zip_index.
  h.state().go_from = stage == Stage::index ? 2 : 3;
  h.state().zip_index = question;
  h.platform().native().set_activity_indicator(true);
  h.go("new_index", px::Slide::from_right);
}

void NewIndexTest::enter_for_every_question() {
  h.state().blk_nm = "sea";
  h.state().block_name_send = "sea";
  // Unlike enter(), this leaves zip_index as it was.
  h.state().go_from = GoFrom::fetch_every_question;
  h.platform().native().set_activity_indicator(true);
  h.go("new_index", px::Slide::from_right);
}

std::optional<int64_t> NewIndexTest::index_mark() {
  const auto row = block_row("sea");
  // Also without a value when the row exists but its hasdownload is empty.
  return row ? row->hasdownload : std::nullopt;
}

int64_t NewIndexTest::question_mark(int n) {
  return question_install_mark(files(), "sea", n);
}

bool NewIndexTest::indicator() {
  return h.platform().native().activity_indicator();
}

std::string NewIndexTest::side_of_next_screen() {
  // Call it while the download scene is showing: from another scene the condition already holds,
  // and the answer is the side that scene came from.
  const bool switched = px::test::pump_until(
      [&] { return h.scene() != "new_index"; }, [&] { h.backend().run_frame(h.platform()); },
      std::chrono::seconds(20), std::chrono::milliseconds(1));
  return switched ? h.entered_from() : "none";
}

std::vector<std::string> NewIndexTest::strays() {
  std::vector<std::string> found;
  // Paths are relative to the folder holding documents and temp. The slash in each prefix keeps a
  // sibling such as "documents2/a" counted as a stray.
  for (const std::string& path : px::test::list_tree(h.documents().parent_path()))
    if (!path.starts_with("documents/") && !path.starts_with("temp/")) found.push_back(path);
  return found;
}

}  // namespace pondrix::test
