/*
 * Checks zip extraction into a folder: what a good archive writes, which archives are refused, and
 * that a refusal, a kill or an abandoned run leaves the earlier files as they were. A test builds
 * an archive in a scratch folder, runs it through extract_zip, SteppedExtraction or ZipExtractor,
 * and compares the reported result with the tree on disk. Refused archives sit in a table whose
 * rows carry a builder, limits and a fragment of the expected error, and one parameterised test
 * runs them. Entries are staged under temporary names and moved into place last, which the tests
 * for killed, stepped and abandoned runs rely on.
 */
#include "platform/zip_extractor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using namespace px::test;

// Creates the parent folders first, because an ofstream does not make them and would fail
// silently. The temporary stream closes at the end of the statement, so the data is on disk before
// the next call.
void put(const fs::path& file, const std::string& data) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << data;
}

// A scratch folder holding the archive, the destination, and a sibling folder that
// an escaping entry would land in.
class ZipExtractorTest : public ::testing::Test {
 protected:
  // The destination has to exist before extract(), since a missing one is refused. The sibling
  // exists so that a test can list it and find it still empty.
  ZipExtractorTest() {
    fs::create_directories(dest());
    fs::create_directories(outside());
  }

  fs::path archive() const { return scratch_ / "in.zip"; }
  fs::path dest() const { return scratch_ / "documents"; }
  fs::path outside() const { return scratch_ / "outside"; }

  // With the default arguments an archive may fill any folder. Tests of the package rule pass
  // kPackageFolders, and tests of the bounds pass their own limits.
  ExtractResult extract(const ZipLimits& limits = {}, const ZipFolders& folders = {}) {
    return extract_zip(archive().string(), dest().string(), limits, folders);
  }

  TempDir scratch_;
};

// Mixes folder entries, a compressed file and a stored one, over a destination that already holds
// an older copy and an unrelated file.
TEST_F(ZipExtractorTest, ExtractsEveryEntryIncludingMacosxFolder) {
  const std::string csv = "1|pkg|a.png|Why?|1|1\n";
  const std::string png = noise(70000, 1);
  write_zip(archive(), {dir_entry("pkg_index/"),
                        file_entry("pkg_index/pkg_index.csv", csv),
                        {.name = "pkg_index/pkg_index1.png", .data = png, .deflate = false},
                        dir_entry("__MACOSX/"),
                        file_entry("__MACOSX/pkg_index/._pkg_index.csv", "resource fork")});
  put(dest() / "pkg_index" / "pkg_index.csv", "old version");
  put(dest() / "unrelated.txt", "stays");

  const ExtractResult result = extract();

  ASSERT_TRUE(result.ok) << result.error;
  // Five entries but three files: the two folder entries are not counted.
  EXPECT_EQ(result.files, 3u);
  // 13 is the length of "resource fork", so the total counts unpacked bytes, not the size in the
  // archive.
  EXPECT_EQ(result.bytes, csv.size() + png.size() + 13);
  // The folder __MACOSX/pkg_index/ has no entry of its own; it must be made from the path of the
  // file inside it.
  EXPECT_EQ(
      list_tree(dest()),
      (std::vector<std::string>{
          "__MACOSX/", "__MACOSX/pkg_index/", "__MACOSX/pkg_index/._pkg_index.csv", "pkg_index/",
          "pkg_index/pkg_index.csv", "pkg_index/pkg_index1.png", "unrelated.txt"}));
  EXPECT_EQ(file_contents(dest() / "pkg_index" / "pkg_index.csv"), csv);  // replaced
  EXPECT_EQ(file_contents(dest() / "pkg_index" / "pkg_index1.png"), png);
  EXPECT_EQ(file_contents(dest() / "unrelated.txt"), "stays");
}

// No entries is a success, not an error, and the destination made by the fixture stays empty.
TEST_F(ZipExtractorTest, EmptyArchiveSucceedsWithNothingWritten) {
  write_zip(archive(), {});
  const ExtractResult result = extract();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, 0u);
  EXPECT_TRUE(list_tree(dest()).empty());
}

// One row of the table of refusals. The label doubles as the test's name, and build writes the
// archive to the path it is given when the test runs, not when the table is set up.
struct RefusedCase {
  const char* label;
  std::function<void(const fs::path&)> build;
  const char* error;  // part of the expected message
  ZipLimits limits = {};
  ZipFolders folders = {};  // the folders the archive may fill; empty: any
  // Only the rows that break a byte bound expect too_large here. Other refusals, the compression
  // ratio among them, report no storage failure.
  StorageFailure storage = StorageFailure::none;
};

// An archive bound for the folder "pkg", as the app unpacks a package's archive.
const ZipFolders kPackageFolders = {"pkg", "__MACOSX"};

// Entries each below the ratio floor, so that no single one is checked, adding up to
// many times the floor: every entry compresses about a thousand to one.
std::vector<ZipEntry> small_bombs(int count) {
  // Each entry unpacks to 512 KiB of zeros, so the 40 entries used in the table add up to 20 MiB
  // while no single one is larger than the bomb that BombUnderTheRatioFloorIsAccepted lets
  // through.
  std::vector<ZipEntry> entries;
  for (int k = 0; k < count; ++k)
    entries.push_back(
        file_entry("pkg/zeros" + std::to_string(k) + ".bin", std::string(size_t{512} << 10, '\0')));
  return entries;
}

// Every archive starts with a good entry that replaces an existing file, so a refusal
// that came too late would show as a changed or new file.
const std::vector<ZipEntry> kGoodFirst = {file_entry("pkg/keep.txt", "new contents")};

// The good entry takes index 0, so the first entry of `more` is index 1. The table's calls to
// corrupt_crc and set_declared_size pass 1 to hit that one, and a change of order here would
// damage the wrong entry.
std::vector<ZipEntry> good_then(std::vector<ZipEntry> more) {
  std::vector<ZipEntry> all = kGoodFirst;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// The entries are captured by value because the returned function runs long after this call has
// ended. The same holds for made(), which differs only in the writer it uses.
std::function<void(const fs::path&)> raw(std::vector<ZipEntry> more) {
  return [more](const fs::path& a) { write_raw_zip(a, good_then(more)); };
}

std::function<void(const fs::path&)> made(std::vector<ZipEntry> more) {
  return [more](const fs::path& a) { write_zip(a, good_then(more)); };
}

const RefusedCase kRefused[] = {
    {"parent_component", raw({file_entry("../escape.txt", "x")}), "\"..\" path component"},
    {"parent_inside_path", raw({file_entry("pkg/../../escape.txt", "x")}), "\"..\""},
    {"absolute", raw({file_entry("/tmp/px-absolute.txt", "x")}), "absolute path"},
    {"drive_letter", raw({file_entry("C:/escape.txt", "x")}), "drive letter"},
    {"backslash", raw({file_entry("..\\escape.txt", "x")}), "backslash"},
    {"control_character", raw({file_entry("pkg/a\x01.txt", "x")}), "control character"},
    {"nul_in_name", raw({file_entry(std::string("pkg/a\0b.txt", 11), "x")}), "control character"},
    {"empty_name", raw({file_entry("", "x")}), "empty name"},
    {"empty_component", raw({file_entry("pkg//b.txt", "x")}), "empty path component"},
    {"dot_component", raw({file_entry("pkg/./b.txt", "x")}), "\".\" path component"},
    {"symlink", made({symlink_entry("pkg/link", "/etc")}), "symbolic link"},
    {"symlink_raw", raw({symlink_entry("link", "../outside")}), "symbolic link"},
    {"duplicate_name", raw({file_entry("pkg/keep.txt", "second copy")}), "name repeated"},
    {"file_and_folder", raw({file_entry("pkg/keep.txt/inner", "x")}), "both a file and a folder"},
    {"too_many_entries",
     made({file_entry("b", "1"), file_entry("c", "2")}),
     "more entries",
     {.max_entries = 2}},
    {"entry_over_bound",
     made({file_entry("big.bin", std::string(5000, 'x'))}),
     "larger than allowed",
     {.max_entry_bytes = 4096},
     {},
     StorageFailure::too_large},
    {"total_over_bound",
     made({file_entry("a.bin", std::string(3000, 'a')),
           file_entry("b.bin", std::string(3000, 'b'))}),
     "more than allowed",
     {.max_total_bytes = 5000},
     {},
     StorageFailure::too_large},
    {"many_small_entries_over_the_whole_ratio", made(small_bombs(40)),
     "compressed too well as a whole"},
    {"corrupt_crc_deflated",
     [](const fs::path& a) {
       write_zip(a, good_then({file_entry("pkg/1bg.jpg", noise(5000, 2))}));
       corrupt_crc(a, 1);
     },
     "CRC error"},
    {"corrupt_crc_stored",
     [](const fs::path& a) {
       write_raw_zip(a, good_then({file_entry("pkg/1bg.jpg", noise(5000, 3))}));
       corrupt_crc(a, 1);
     },
     "CRC error"},
    {"declared_size_too_small",
     [](const fs::path& a) {
       // The header claims 10 bytes for an entry that unpacks to 100000. The expected error is
       // only the entry's name, so the test does not depend on how the mismatch is worded.
       write_zip(a, good_then({file_entry("pkg/1bg.jpg", std::string(100000, 'z'))}));
       set_declared_size(a, 1, 10);
     },
     "pkg/1bg.jpg"},
    {"truncated",
     [](const fs::path& a) {
       // A zip is opened through the directory record at its very end, which takes at least 22
       // bytes. Losing the last 30 removes it although the entries' data is still there.
       write_zip(a, good_then({file_entry("pkg/1bg.jpg", noise(5000, 4))}));
       truncate_archive(a, fs::file_size(a) - 30);
     },
     "cannot open the archive"},
    {"truncated_to_half",
     [](const fs::path& a) {
       write_zip(a, good_then({file_entry("pkg/1bg.jpg", noise(5000, 5))}));
       truncate_archive(a, fs::file_size(a) / 2);
     },
     "cannot open the archive"},
    {"overlapping_entries",
     [](const fs::path& a) { write_overlapping_zip(a, "pkg/keep.txt", "pkg/inner.txt", "data"); },
     "overlap"},
    {"bomb_over_ratio", [](const fs::path& a) { write_zip_bomb(a, "pkg/1bg.jpg", 8u << 20); },
     "compressed too well"},
    {"not_a_zip", [](const fs::path& a) { std::ofstream(a) << "no data"; },
     "cannot open the archive"},
};

// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.label;
}

// Joins the scratch folders of the fixture with a table row, so each row gets its own fresh
// destination.
class RefusedArchive : public ZipExtractorTest,
                       public ::testing::WithParamInterface<RefusedCase> {};

// The old keep.txt must be in place before the extraction: it is the file the good entry would
// overwrite, and its contents show whether anything was moved into place before the refusal.
TEST_P(RefusedArchive, LeavesDestinationAsItWas) {
  put(dest() / "pkg" / "keep.txt", "old contents");
  GetParam().build(archive());

  const ExtractResult result = extract(GetParam().limits, GetParam().folders);

  EXPECT_FALSE(result.ok);
  // Looks for a fragment, so the full message may also name the entry or give figures.
  EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
  EXPECT_EQ(result.storage, GetParam().storage);
  // Comparing the whole tree also catches temporary files or new folders that a refusal left
  // behind.
  EXPECT_EQ(list_tree(dest()), (std::vector<std::string>{"pkg/", "pkg/keep.txt"}));
  EXPECT_EQ(file_contents(dest() / "pkg" / "keep.txt"), "old contents");
  EXPECT_TRUE(list_tree(outside()).empty());
}

// The label becomes part of the test name, so it may hold only letters, digits and underscores and
// must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Hostile, RefusedArchive, ::testing::ValuesIn(kRefused),
                         [](const auto& test) { return std::string(test.param.label); });

// What lies outside the package's folders is left out and never written, whatever it
// is aimed at; the rest of the archive installs. A link or a climbing name is refused
// wherever it stands (the table above).
TEST_F(ZipExtractorTest, EntriesOutsideTheFoldersAreLeftOutAndTheRestIsWritten) {
  struct Case {
    const char* label;
    std::vector<ZipEntry> strays;
  };
  // Folder names have to match as whole components: pkg2/ is not pkg/. The last two rows are plain
  // files bearing an allowed folder's name. Beside pkg/1lp.png a file "pkg" would otherwise clash
  // as both a file and a folder, as in the table above, but here it is merely skipped.
  const Case cases[] = {
      {"the Finder's .DS_Store", {file_entry(".DS_Store", "Bud1")}},
      {"Windows' Thumbs.db", {file_entry("Thumbs.db", "thumbnails")}},
      {"the database", {file_entry("db_pdx.sqlite", "attacker's tables")}},
      {"the database's journal, as a folder", {dir_entry("db_pdx.sqlite-journal/")}},
      {"the device identifier", {file_entry("device_id", "someone else")}},
      {"a package picture", {file_entry("block3.png", "picture")}},
      {"another package", {file_entry("other_index/other_index.csv", "1|other|a|b|1|1\n")}},
      {"a folder named with the package's as a prefix", {file_entry("pkg2/a.png", "png")}},
      {"a file named as the leftovers' folder", {file_entry("__MACOSX", "x")}},
      {"a file named as the package's folder, beside it", {file_entry("pkg", "x")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one fixture, so the destination is emptied and refilled for each, or the
    // files of one case would hide the faults of the next.
    fs::remove_all(dest());
    put(dest() / "pkg" / "keep.txt", "old contents");
    put(dest() / "db_pdx.sqlite", "the reader's tables");
    put(dest() / "device_id", "this device");
    // The strays go first, so skipping one must not stop the entries behind it from being written.
    std::vector<ZipEntry> entries = c.strays;
    entries.push_back(file_entry("pkg/1lp.png", "picture"));
    entries.push_back(kGoodFirst[0]);
    write_raw_zip(archive(), entries);

    const ExtractResult result = extract({}, kPackageFolders);

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, 2u);
    // A folder entry counts as skipped too, as the journal case shows.
    EXPECT_EQ(result.skipped, c.strays.size());
    EXPECT_EQ(list_tree(dest()), (std::vector<std::string>{"db_pdx.sqlite", "device_id", "pkg/",
                                                           "pkg/1lp.png", "pkg/keep.txt"}));
    EXPECT_EQ(file_contents(dest() / "pkg" / "keep.txt"), "new contents");
    EXPECT_EQ(file_contents(dest() / "db_pdx.sqlite"), "the reader's tables");
    EXPECT_EQ(file_contents(dest() / "device_id"), "this device");
  }
}

TEST_F(ZipExtractorTest, OverlapCheckIsWhatCatchesTheNestedEntry) {
  // The same two names laid out side by side extract fine: the refusal above is
  // about the layout, not the names.
  write_raw_zip(archive(), {file_entry("pkg/keep.txt", "x"), file_entry("pkg/inner.txt", "data")});
  EXPECT_TRUE(extract().ok);
}

// The same kind of archive is refused at 8 MiB in the table. At 512 KiB it passes under the same
// default limits, because the ratio is not judged for so small an entry.
TEST_F(ZipExtractorTest, BombUnderTheRatioFloorIsAccepted) {
  write_zip_bomb(archive(), "zeros.bin", 512 * 1024);
  const ExtractResult result = extract();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(fs::file_size(dest() / "zeros.bin"), 512u * 1024);
}

// Both folders are allowed ones, so the resource forks that come with a package are written along
// with it.
TEST_F(ZipExtractorTest, ArchiveWithinItsFoldersExtracts) {
  write_zip(archive(), {dir_entry("pkg/"), file_entry("pkg/1lp.png", noise(3000, 11)),
                        dir_entry("__MACOSX/"), file_entry("__MACOSX/pkg/._1lp.png", "fork")});
  const ExtractResult result = extract({}, kPackageFolders);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(list_tree(dest()),
            (std::vector<std::string>{"__MACOSX/", "__MACOSX/pkg/", "__MACOSX/pkg/._1lp.png",
                                      "pkg/", "pkg/1lp.png"}));
}

// The counterpart of many_small_entries_over_the_whole_ratio: 20 files of 100000 bytes make 2 MB,
// but noise barely shrinks, so the ratio over the whole archive stays low. A different seed for
// each keeps the pictures distinct.
TEST_F(ZipExtractorTest, ManyPicturesThatHardlyCompressAreAccepted) {
  std::vector<ZipEntry> pictures;
  for (unsigned k = 0; k < 20; ++k)
    pictures.push_back(file_entry("pkg/" + std::to_string(k) + ".png", noise(100000, 20 + k)));
  write_zip(archive(), pictures);
  const ExtractResult result = extract({}, kPackageFolders);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, 20u);
}

// The app killed while it unpacks: the kernel stops the extracting child at its first
// write past a file-size limit, in the middle of the third entry.
TEST_F(ZipExtractorTest, AKilledExtractionLeavesOnlyTemporaryFilesWhichAreThenRemoved) {
  // The limit set below is 128 KiB for each file, not for their sum. The two entries of 64 KiB are
  // staged whole, and the third, at 256 KiB, crosses it.
  write_zip(archive(), {file_entry("pkg/a.bin", noise(64u << 10, 8)),
                        file_entry("pkg/b.bin", noise(64u << 10, 9)),
                        file_entry("pkg/c.bin", noise(256u << 10, 10))});
  put(dest() / "pkg" / "keep.txt", "old contents");
  // A real process is needed, since a kill must skip all destructors and cleanup. The child leaves
  // through _exit so that it never returns into the test runner.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. The core
    // limit of zero keeps that from leaving a dump.
    const rlimit no_core{0, 0}, small_files{128u << 10, 128u << 10};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setrlimit(RLIMIT_FSIZE, &small_files);
    extract_zip(archive().string(), dest().string());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // If the child got to its _exit(0), the limit did not bite and the checks below would prove
  // nothing, so the test stops here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

  std::vector<std::string> left = list_tree(dest());
  ASSERT_EQ(left.size(), 5u) << "the folder, the old file and three files half made";
  for (const std::string& path : left)
    if (path != "pkg/" && path != "pkg/keep.txt") {
      // The staged files lie in the same folder as their final names, and none of the three has
      // been renamed, not even the two that were complete.
      EXPECT_TRUE(path.starts_with("pkg/.px-") && path.ends_with(".part")) << path;
    }

  EXPECT_EQ(remove_unfinished_extractions(dest().string()), 3u);
  EXPECT_EQ(list_tree(dest()), (std::vector<std::string>{"pkg/", "pkg/keep.txt"}));
  EXPECT_EQ(file_contents(dest() / "pkg" / "keep.txt"), "old contents");
}

TEST_F(ZipExtractorTest, RemovingUnfinishedExtractionsTouchesNothingElse) {
  // The form that counts as staged is ".px-", sixteen hex digits, a dash, a number and ".part".
  const std::string staged = ".px-0123456789abcdef-7.part";
  put(dest() / "pkg" / staged, "half");
  put(dest() / "pkg" / "deep" / ".px-fedcba9876543210-12.part", "half");
  // Near misses that must survive: a picture, a bare .part name, a "g" among the hex digits, no
  // number after the second dash, and a further extension after .part.
  const std::vector<std::string> others = {"1lp.png", "a.part", ".px-0123456789abcdeg-7.part",
                                           ".px-0123456789abcdef-.part",
                                           ".px-0123456789abcdef-7.part.png"};
  for (const std::string& name : others) put(dest() / "pkg" / name, "keep");
  put(outside() / staged, "not ours");
  // The search must not walk through this link: the file behind it has a staged name but lies
  // outside the destination.
  fs::create_directory_symlink(outside(), dest() / "link");
  // The name matches, but it is a link and not a regular file, so neither it nor its target may
  // go.
  fs::create_symlink(outside() / staged, dest() / "pkg" / ".px-0123456789abcdef-8.part");

  EXPECT_EQ(remove_unfinished_extractions(dest().string()), 2u);

  EXPECT_EQ(file_contents(outside() / staged), "not ours");
  EXPECT_TRUE(fs::is_symlink(dest() / "pkg" / ".px-0123456789abcdef-8.part"));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dest() / "pkg" / name)) << name;
  EXPECT_FALSE(fs::exists(dest() / "pkg" / staged));
  EXPECT_FALSE(fs::exists(dest() / "pkg" / "deep" / ".px-fedcba9876543210-12.part"));
}

// The entry's name is harmless; the danger is already on disk. Writing pkg_pdx1/1bg.jpg through
// this link would put the picture in the outside folder.
TEST_F(ZipExtractorTest, RefusesLinkAlreadyInDestination) {
  fs::create_directory_symlink(outside(), dest() / "pkg_pdx1");
  write_zip(archive(), {file_entry("pkg_pdx1/1bg.jpg", "picture")});

  const ExtractResult result = extract();

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("link"), std::string::npos) << result.error;
  EXPECT_TRUE(list_tree(outside()).empty());
}

// The destination is not created on demand, so a mistyped path fails and leaves no new folder.
TEST_F(ZipExtractorTest, RefusesMissingDestination) {
  write_zip(archive(), {file_entry("a.txt", "x")});
  const ExtractResult result = extract_zip(archive().string(), (dest() / "absent").string());
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(fs::exists(dest() / "absent"));
}

TEST_F(ZipExtractorTest, RemovesFoldersItMadeWhenRefusingLate) {
  write_zip(archive(), {file_entry("new_folder/deep/a.bin", noise(3000, 6)),
                        file_entry("new_folder/b.bin", noise(3000, 7))});
  // Damages b.bin, the second entry, so the refusal comes after new_folder/deep/ has been needed
  // for the first. Both folders must go again, as they were not there before.
  corrupt_crc(archive(), 1);

  EXPECT_FALSE(extract().ok);
  EXPECT_TRUE(list_tree(dest()).empty());
}

TEST_F(ZipExtractorTest, StepsWriteOneEntryAtATimeAndMoveThemInPlaceLast) {
  write_zip(archive(), {dir_entry("pkg_pdx2/"), file_entry("pkg_pdx2/1.jpg", noise(5000, 8)),
                        file_entry("pkg_pdx2/2.jpg", noise(5000, 9)),
                        file_entry("pkg_pdx2/3.jpg", noise(5000, 10))});
  SteppedExtraction extraction(archive().string(), dest().string());

  int steps = 0;
  // The first call does the checks, the next three stage one picture each, and all four return
  // true. The fifth moves the files into place and returns false, so the loop body never sees a
  // final name.
  while (extraction.step()) {
    ++steps;
    // Until the last step only staged files exist: no entry under its own name.
    EXPECT_FALSE(fs::exists(dest() / "pkg_pdx2" / "1.jpg"));
  }

  EXPECT_EQ(steps, 4);  // the checks, then one step per file entry
  ASSERT_TRUE(extraction.result().ok) << extraction.result().error;
  EXPECT_EQ(extraction.result().files, 3u);
  EXPECT_EQ(list_tree(dest()), (std::vector<std::string>{"pkg_pdx2/", "pkg_pdx2/1.jpg",
                                                         "pkg_pdx2/2.jpg", "pkg_pdx2/3.jpg"}));
}

TEST_F(ZipExtractorTest, StepsAbandonedHalfwayLeaveDestinationAsItWas) {
  write_zip(archive(), {file_entry("pkg_pdx2/1.jpg", noise(5000, 11)),
                        file_entry("pkg_pdx2/2.jpg", noise(5000, 12))});
  put(dest() / "kept.txt", "stays");
  {
    // The inner block ends the extraction's life with one picture staged and one still to come.
    // Its destructor has to remove the staged file and the new folder before the tree is listed.
    SteppedExtraction extraction(archive().string(), dest().string());
    ASSERT_TRUE(extraction.step());  // checks, folders
    ASSERT_TRUE(extraction.step());  // the first entry, staged
  }
  EXPECT_EQ(list_tree(dest()), (std::vector<std::string>{"kept.txt"}));
}

// The qualified name is needed: inside this function a plain pump_until would find this wrapper
// and hide the helper it calls.
bool pump_until(ZipExtractor& extractor, const std::function<bool()>& done) {
  return px::test::pump_until(
      done, [&] { extractor.pump(); }, std::chrono::seconds(30));
}

TEST_F(ZipExtractorTest, DeliversResultsOnThePumpingThreadInOrder) {
  write_zip(archive(), {file_entry("pkg_pdx1/1lp.png", "picture")});
  write_raw_zip(scratch_ / "bad.zip", {file_entry("../x", "x")});
  ZipExtractor extractor;
  std::vector<ExtractResult> results;
  std::vector<std::thread::id> threads;
  // Runs inside pump() on the test's own thread, which is why the two vectors need no lock.
  const auto record = [&](const ExtractResult& r) {
    results.push_back(r);
    threads.push_back(std::this_thread::get_id());
  };

  extractor.extract(archive().string(), dest().string(), {}, record);
  extractor.extract((scratch_ / "bad.zip").string(), dest().string(), {}, record);
  // A finished job still counts until its result is delivered, so this holds however fast the work
  // is done.
  EXPECT_EQ(extractor.in_flight(), 2u);
  // Gives the work time to finish, so that empty results show that delivery waits for pump() and
  // not that nothing was ready.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(results.empty()) << "delivered without pump()";

  ASSERT_TRUE(pump_until(extractor, [&] { return results.size() == 2; }));
  EXPECT_EQ(extractor.in_flight(), 0u);
  EXPECT_TRUE(results[0].ok) << results[0].error;
  // The bad archive was queued second and fails second, without disturbing the result before it.
  EXPECT_FALSE(results[1].ok);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], std::this_thread::get_id());
  EXPECT_EQ(file_contents(dest() / "pkg_pdx1" / "1lp.png"), "picture");
}

TEST_F(ZipExtractorTest, DestroyingWithWorkQueuedDeliversNothing) {
  write_zip_bomb(archive(), "zeros.bin", 64u << 20);
  // Declared outside the block because the callbacks hold a reference to it and must not outlive
  // it.
  bool delivered = false;
  {
    ZipExtractor extractor({.max_ratio = 0});
    // Three jobs of 64 MiB each make it likely that some are still waiting when the extractor is
    // destroyed. As pump() is never called, no callback may run, not even from the destructor.
    for (int i = 0; i < 3; ++i)
      extractor.extract(archive().string(), dest().string(), {},
                        [&](const ExtractResult&) { delivered = true; });
  }
  EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace px
