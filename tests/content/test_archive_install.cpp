// After an archive is unpacked: the archiver's leftovers go, the index CSV is found by
// its exact name and read, and the downloaded archive is deleted.

#include "content/archive_install.h"

#include <gtest/gtest.h>

#include "platform/zip_extraction.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace pondrix {
namespace {

using px::test::dir_entry;
using px::test::file_entry;

// Two records of six fields parted by "|", each ended by a newline. The tests rely on both
// numbers: two records are counted, and the fourth field of the second is expected back as its
// question, "Why fly?".
const std::string kCsv = "1|birds|b1.png|Why do birds sing?|1|1\n2|birds|b2.png|Why fly?|1|1\n";

class ArchiveInstallTest : public ::testing::Test {
 protected:
  // The roots are given in the order resources, documents, temporary. files_ is built from dir_,
  // so dir_ has to stay declared above it. The resources folder is named but not created here.
  ArchiveInstallTest() : files_({dir_ / "resources", dir_ / "documents", dir_ / "temporary"}) {
    std::filesystem::create_directories(dir_ / "documents");
    std::filesystem::create_directories(dir_ / "temporary");
  }

  // Downloads land in the temporary folder and unpack into the documents.
  void unpack(const std::string& archive, const std::vector<px::test::ZipEntry>& entries) {
    // The archive stays in the temporary folder after unpacking, so a test can go on to check that
    // it is deleted. An ASSERT that fails here leaves this helper but not the test that called it.
    const auto path = dir_ / "temporary" / archive;
    px::test::write_zip(path, entries);
    ASSERT_TRUE(px::extract_zip(path.string(), (dir_ / "documents").string()).ok);
  }

  std::vector<std::string> documents() const { return px::test::list_tree(dir_ / "documents"); }

  px::test::TempDir dir_;
  px::Files files_;
};

TEST_F(ArchiveInstallTest, IndexArchiveWithArchiverLeftoversIsReadAndCleared) {
  unpack("birds_index.zip",
         {dir_entry("birds_index/"), file_entry("birds_index/birds_index.csv", kCsv),
          file_entry("birds_index/birds_index1.png", "png"), dir_entry("__MACOSX/"),
          file_entry("__MACOSX/birds_index/._birds_index.csv", "resource fork")});

  // No separate clean-up is called: reading the index is itself what removes __MACOSX, as the
  // listing below shows. The archive survives the reading and goes with the delete call that
  // follows.
  const auto records = read_installed_index(files_, "birds");

  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[1].question, "Why fly?");
  EXPECT_EQ(documents(), (std::vector<std::string>{"birds_index/", "birds_index/birds_index.csv",
                                                   "birds_index/birds_index1.png"}));
  EXPECT_TRUE(delete_index_archive(files_, "birds"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "temporary/birds_index.zip"));
}

TEST_F(ArchiveInstallTest, IndexArchiveWithoutLeftoversIsReadAlike) {
  // This archive has no entry for the folder itself, so unpacking must make birds_index/ from the
  // file's path.
  unpack("birds_index.zip", {file_entry("birds_index/birds_index.csv", kCsv)});
  const auto records = read_installed_index(files_, "birds");
  ASSERT_TRUE(records);
  EXPECT_EQ(records->size(), 2u);
}

TEST_F(ArchiveInstallTest, OnlyTheExactlyNamedRegularFileIsTheCsv) {
  struct Case {
    const char* what;
    std::vector<px::test::ZipEntry> entries;
  };
  // Where an entry is a file it holds the valid kCsv, so a lookup that took the wrong file would
  // yield two records and fail the case. The last file has the right name but lies at the root of
  // the documents instead of in birds_index/.
  const Case cases[] = {
      {"only .DS_Store", {file_entry("birds_index/.DS_Store", kCsv)}},
      {"another package's csv", {file_entry("birds_index/fish_index.csv", kCsv)}},
      {"other case", {file_entry("birds_index/Birds_index.csv", kCsv)}},
      {"a folder of that name", {dir_entry("birds_index/birds_index.csv/")}},
      {"no index folder", {file_entry("birds_index.csv", kCsv)}},
  };
  for (const Case& c : cases) {
    // The documents are emptied before each case, or a file left by the case before could be found
    // in place of this one's.
    std::filesystem::remove_all(dir_ / "documents");
    std::filesystem::create_directories(dir_ / "documents");
    unpack("birds_index.zip", c.entries);
    EXPECT_EQ(find_index_csv(files_, "birds"), std::nullopt) << c.what;
    const auto records = read_installed_index(files_, "birds");
    // The optional tells two outcomes apart: a value holding no records means that there was no
    // CSV to read, while an empty optional means that reading failed.
    ASSERT_TRUE(records) << c.what << ": no CSV is no failure";
    EXPECT_TRUE(records->empty()) << c.what;
  }
}

TEST_F(ArchiveInstallTest, ACsvTooLargeToReadWholeFailsRatherThanReadingAsEmpty) {
  // One byte over the limit is the smallest size that must be refused. The file is written
  // straight into the documents, as no archive is needed to reach the size check.
  files_.write_atomic(px::Root::documents, "birds_index/birds_index.csv",
                      std::string(kMaxIndexCsvBytes + 1, 'x'));
  EXPECT_FALSE(read_installed_index(files_, "birds").has_value());
}

TEST_F(ArchiveInstallTest, EachArchiveMayFillOnlyItsOwnFolderAndTheLeftovers) {
  EXPECT_EQ(index_archive_folders("birds"), (px::ZipFolders{"__MACOSX", "birds_index"}));
  EXPECT_EQ(question_archive_folders("birds", 3), (px::ZipFolders{"__MACOSX", "birds_pdx3"}));
  // A name that would climb out of the documents gets no folder of its own, which leaves the
  // leftovers folder as the one place its archive may fill.
  EXPECT_EQ(index_archive_folders("../birds"), (px::ZipFolders{"__MACOSX"}));
}

TEST_F(ArchiveInstallTest, DotDsStoreBesideTheCsvIsPassedOver) {
  // The .DS_Store holds a line of six fields too, so its content alone would not rule it out: the
  // choice has to rest on the file name.
  unpack("birds_index.zip", {file_entry("birds_index/.DS_Store", "1|x|x|x|x|x\n"),
                             file_entry("birds_index/birds_index.csv", kCsv)});
  EXPECT_EQ(find_index_csv(files_, "birds"), "birds_index/birds_index.csv");
}

TEST_F(ArchiveInstallTest, QuestionArchiveLeftoversGoAndTheArchiveIsDeleted) {
  unpack("birds_pdx2.zip", {file_entry("birds_pdx2/2lp.png", "png"),
                            file_entry("__MACOSX/birds_pdx2/._2lp.png", "fork")});
  // A question archive has no index to read, so the leftovers are removed by a direct call here.
  remove_archiver_leftovers(files_);
  EXPECT_EQ(documents(), (std::vector<std::string>{"birds_pdx2/", "birds_pdx2/2lp.png"}));
  EXPECT_TRUE(delete_question_archive(files_, "birds", 2));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "temporary/birds_pdx2.zip"));
  // An unsafe name is answered with false, even though the same question number was accepted for
  // "birds" just above.
  EXPECT_FALSE(delete_question_archive(files_, "../birds", 2));
}

}  // namespace
}  // namespace pondrix
