// Archives as the common tools write them: `zip` to a pipe (data descriptors after
// local headers with partial sizes), `zip -fz` (ZIP64 records), Python's zipfile to a
// pipe with ZIP64 forced. What `unzip -t` and Python accept extracts, and every check
// of the extraction holds in these layouts as in the plain one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/zip_extraction.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using namespace px::test;

// Passed to extract_zip by every extract() call. The entries expected on disk lie under sea_pdx1/,
// while the top-level .DS_Store of the layout test lies under neither name and has to be counted
// as skipped.
const ZipFolders kQuestionFolders = {"sea_pdx1", "__MACOSX"};

class ZipToolArchivesTest : public ::testing::Test {
 protected:
  // scratch_ is already constructed when this body runs, so dest() is usable here. The end record
  // test depends on this folder, as it makes none itself.
  ZipToolArchivesTest() { fs::create_directories(dest()); }

  fs::path archive() const { return scratch_ / "sea_pdx1.zip"; }
  fs::path dest() const { return scratch_ / "documents"; }
  ExtractResult extract(const ZipLimits& limits = {}) {
    return extract_zip(archive().string(), dest().string(), limits, kQuestionFolders);
  }

  TempDir scratch_;
};

// Labels the failing round in SCOPED_TRACE. Without a default case, compilers can warn when an
// enumerator is added and not named here.
const char* layout_name(RawLayout layout) {
  switch (layout) {
    case RawLayout::plain:
      return "plain";
    case RawLayout::streamed:
      return "streamed";
    case RawLayout::zip64:
      return "zip64";
  }
  return "?";
}

TEST_F(ZipToolArchivesTest, EveryLayoutOfTheToolsExtracts) {
  // 70000 bytes is more than 16 bits can count (65535), so a size cut to 16 bits would show in the
  // content comparison below.
  const std::string picture = noise(70000, 1);
  for (RawLayout layout : {RawLayout::plain, RawLayout::streamed, RawLayout::zip64}) {
    SCOPED_TRACE(layout_name(layout));
    // Files left by the previous layout would satisfy the checks below even if this round wrote
    // nothing.
    fs::remove_all(dest());
    fs::create_directories(dest());
    write_raw_zip(archive(),
                  {dir_entry("sea_pdx1/"), file_entry("sea_pdx1/1lp.png", picture),
                   file_entry("sea_pdx1/1bg.jpg", "jpeg"), file_entry(".DS_Store", "Bud1")},
                  layout);
    // An independent reader must accept the archive first, so a later failure points at the
    // extraction and not at the builder. A failed ASSERT ends the whole test, not just this
    // layout.
    ASSERT_EQ(std::system(("unzip -tq '" + archive().string() + "' >/dev/null").c_str()), 0);
    const ExtractResult result = extract();
    ASSERT_TRUE(result.ok) << result.error;
    // Four entries go in: two pictures count as files, .DS_Store as skipped, and the directory
    // entry in neither number.
    EXPECT_EQ(result.files, 2u);
    EXPECT_EQ(result.skipped, 1u);
    EXPECT_EQ(list_tree(dest()),
              (std::vector<std::string>{"sea_pdx1/", "sea_pdx1/1bg.jpg", "sea_pdx1/1lp.png"}));
    EXPECT_EQ(file_contents(dest() / "sea_pdx1/1lp.png"), picture);
    EXPECT_EQ(file_contents(dest() / "sea_pdx1/1bg.jpg"), "jpeg");
  }
}

// The tools themselves, on a folder of pictures that hardly compress and a text that
// does: each archive is first checked by `unzip -t`, then extracted.
TEST_F(ZipToolArchivesTest, ArchivesMadeByZipAndPythonExtract) {
  const fs::path source = scratch_ / "source";
  fs::create_directories(source / "sea_pdx1");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sea_pdx1/1lp.png", noise(300000, 2)},
      {"sea_pdx1/1truth.jpg", noise(120000, 3)},
      {"sea_pdx1/1dx1_words.txt", std::string(20000, 'w')}};
  // The temporary stream closes at the end of the statement, so the data is on disk before a tool
  // reads it.
  for (const auto& [name, data] : files) std::ofstream(source / name, std::ios::binary) << data;

  const std::string into = " > '" + archive().string() + "'";
  // The `| cat` gives the writer an output it can't seek in; redirected straight to a file, it
  // could go back and complete its local headers. The script sits in single quotes for the shell,
  // so it may contain only double quotes.
  const std::string python_pipe =
      "python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED)\n"
      "for name in sys.argv[1:]:\n"
      "    with open(name, \"rb\") as f, z.open(name, \"w\", force_zip64=True) as out:\n"
      "        out.write(f.read())\n"
      "z.close()' sea_pdx1/1lp.png sea_pdx1/1truth.jpg sea_pdx1/1dx1_words.txt | cat";
  struct Case {
    const char* what;
    std::string command;  // run in the source folder
  };
  const Case cases[] = {
      {"zip to a pipe", "zip -q -r - sea_pdx1 | cat" + into},
      {"zip -fz", "zip -q -r -fz '" + archive().string() + "' sea_pdx1"},
      {"Python's zipfile to a pipe, ZIP64 forced", python_pipe + into},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // zip adds to an archive that already exists, so the `-fz` round would otherwise update the
    // file of the round before. Removing a missing file is no error, which covers the first round.
    fs::remove(archive());
    fs::remove_all(dest());
    fs::create_directories(dest());
    const std::string make = "cd '" + source.string() + "' && " + c.command;
    ASSERT_EQ(std::system(make.c_str()), 0) << "the tools (zip, python3) are in scripts/deps.sh";
    // In the piped cases the shell reports the status of cat, the last command, so this check is
    // what shows that the tool before the pipe wrote a whole archive.
    ASSERT_EQ(std::system(("unzip -tq '" + archive().string() + "' >/dev/null").c_str()), 0);

    const ExtractResult result = extract();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, files.size());
    for (const auto& [name, data] : files) EXPECT_EQ(file_contents(dest() / name), data) << name;
  }
}

// The hostile kinds, each in the two layouts of the tools, are refused with nothing
// written, as in the plain one.
TEST_F(ZipToolArchivesTest, EveryCheckHoldsInTheToolsLayouts) {
  // `build` writes the archive in the given layout and `error` is a fragment the refusal has to
  // contain. `limits` keeps its defaults unless a case sets it, as only the size case does.
  struct Case {
    const char* what;
    std::function<void(const fs::path&, RawLayout)> build;
    const char* error;
    ZipLimits limits = {};
  };
  const Case cases[] = {
      {"a name climbing out",
       [](const fs::path& a, RawLayout l) {
         // The harmless entry comes first, so the empty destination expected below also proves
         // that it was not left behind when the second one is refused.
         write_raw_zip(a, {file_entry("sea_pdx1/1lp.png", "png"), file_entry("../x.png", "x")}, l);
       },
       "\"..\""},
      {"a link",
       [](const fs::path& a, RawLayout l) {
         write_raw_zip(a, {symlink_entry("sea_pdx1/1lp.png", "/etc/passwd")}, l);
       },
       "symbolic link"},
      {"a repeated name",
       [](const fs::path& a, RawLayout l) {
         write_raw_zip(
             a, {file_entry("sea_pdx1/1lp.png", "one"), file_entry("sea_pdx1/1lp.png", "two")}, l);
       },
       "name repeated"},
      {"overlapping entries",
       [](const fs::path& a, RawLayout l) {
         write_overlapping_zip(a, "sea_pdx1/1lp.png", "sea_pdx1/1bg.png", "inner data", l);
       },
       "overlap"},
      {"a local header naming another entry",
       [](const fs::path& a, RawLayout l) {
         write_raw_zip(a, {file_entry("sea_pdx1/1lp.png", "png")}, l);
         // The new name is as long as the old one, 16 characters, so no offset moves and only the
         // two names differ.
         set_local_name(a, 0, "sea_pdx1/1xx.png");
       },
       "does not match"},
      {"an entry over the size bound",
       [](const fs::path& a, RawLayout l) {
         write_raw_zip(a, {file_entry("sea_pdx1/1lp.png", std::string(5000, 'p'))}, l);
       },
       "larger than allowed",
       {.max_entry_bytes = 4096}},
  };
  for (RawLayout layout : {RawLayout::streamed, RawLayout::zip64}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layout_name(layout)) + ": " + c.what);
      fs::remove_all(dest());
      fs::create_directories(dest());
      c.build(archive(), layout);
      const ExtractResult result = extract(c.limits);
      EXPECT_FALSE(result.ok);
      // A refusal alone is not enough: an archive turned down for some other reason would pass
      // without testing the check that the case is about.
      EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
      // list_tree also names directories, so even an empty sea_pdx1/ left behind fails here.
      EXPECT_TRUE(list_tree(dest()).empty());
    }
  }
}

// The ZIP64 end record and the plain one must describe the same directory.
TEST_F(ZipToolArchivesTest, EndRecordsThatDisagreeAreRefused) {
  write_raw_zip(archive(), {file_entry("sea_pdx1/1lp.png", "png")}, RawLayout::zip64);
  std::string bytes = file_contents(archive());
  // The plain end record is the last 22 bytes when the archive has no comment, and its directory
  // size starts 12 bytes in. In a 300-byte archive the record starts at 278 and the field at 290.
  const size_t directory_size_at = bytes.size() - 22 + 12;
  // Changes the lowest byte of the little-endian size. Even 255 wrapping to 0 gives a different
  // value, and the ZIP64 record further up stays as written.
  bytes[directory_size_at] = static_cast<char>(bytes[directory_size_at] + 1);
  std::ofstream(archive(), std::ios::binary | std::ios::trunc) << bytes;
  const ExtractResult result = extract();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("disagree"), std::string::npos) << result.error;
  EXPECT_TRUE(list_tree(dest()).empty());
}

}  // namespace
}  // namespace px
