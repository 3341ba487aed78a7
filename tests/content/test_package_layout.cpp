/*
 * Checks the paths and URL paths built from a package name and its numbers, then the names and
 * numbers for which no path is given. The last test puts refused names into a real catalogue in a
 * temporary directory, has db_load read them, and lists what was written on disk.
 */
#include "content/package_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/package_name.h"
#include "platform/base64.h"
#include "platform/files.h"
#include "shell/db_load.h"
#include "store/package_catalogue.h"
#include "tests/support/temp_dir.h"

namespace pondrix {
namespace {

TEST(PackageLayout, NamesEveryPathOfAnInstalledPackage) {
  using namespace layout;
  // A Path is compared directly with the text, so one that holds no value fails its case. In URL
  // paths the name is percent-encoded byte by byte: a space gives %20, and the two bytes of the
  // accented letter give %C3%A9.
  const std::pair<Path, const char*> cases[] = {
      {index_folder("birds"), "birds_index"},
      {index_csv_file_name("birds"), "birds_index.csv"},
      {index_csv("birds"), "birds_index/birds_index.csv"},
      {index_picture("birds", 3), "birds_index/birds_index3.png"},
      {question_folder("birds", 12), "birds_pdx12"},
      {question_background("birds", 12), "birds_pdx12/12bg.jpg"},
      {question_page("birds", 12), "birds_pdx12/12lp.png"},
      {pondrix_page("birds", 12, 4), "birds_pdx12/12dx4.png"},
      {pondrix_thumbnail("birds", 12, 4), "birds_pdx12/12dx4ks.png"},
      {pondrix_large("birds", 12, 4), "birds_pdx12/12dx4kb.jpg"},
      {truth_page("birds", 12), "birds_pdx12/12truth.jpg"},
      {index_archive("birds"), "birds_index.zip"},
      {question_archive("birds", 12), "birds_pdx12.zip"},
      {index_archive_url_path("birds"), "birds/birds_index.zip"},
      {question_archive_url_path("birds", 12), "birds/birds_pdx12.zip"},
      {index_archive_url_path("sea & sky #1=ok"),
       "sea%20%26%20sky%20%231%3Dok/sea%20%26%20sky%20%231%3Dok_index.zip"},
      {question_archive_url_path("caf\xc3\xa9", 2), "caf%C3%A9/caf%C3%A9_pdx2.zip"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(PackageLayout, RefusesUnsafeNamesAndNumbersBelowOne) {
  // The explicit length 5 keeps the NUL and the x after it; without it the string would end at
  // "nul" and test an ordinary name. The last entry is one byte over the limit.
  const std::string unsafe[] = {"",          ".",       "..",
                                "../x",      "a/b",     "/abs",
                                "a\\b",      "x..y",    std::string("nul\0x", 5),
                                "tab\tname", "del\x7f", std::string(kMaxPackageNameBytes + 1, 'a')};
  for (const std::string& name : unsafe) {
    EXPECT_FALSE(is_safe_package_name(name)) << name;
    EXPECT_EQ(layout::index_csv(name), std::nullopt) << name;
    EXPECT_EQ(layout::index_picture(name, 1), std::nullopt) << name;
    EXPECT_EQ(layout::pondrix_large(name, 1, 1), std::nullopt) << name;
    EXPECT_EQ(layout::question_archive(name, 1), std::nullopt) << name;
    EXPECT_EQ(layout::index_archive_url_path(name), std::nullopt) << name;
  }
  // A dot is fine at the start or inside a name, as are spaces and an ampersand; compare "a.b"
  // here with "x..y" above.
  for (const char* name : {"birds", "Sea & Sky", "a.b", ".hidden", "2013free"}) {
    EXPECT_TRUE(is_safe_package_name(name)) << name;
  }
  // Question, picture and page numbers start at 1, so 0 and -1 give no path even with a good name.
  EXPECT_EQ(layout::question_folder("birds", 0), std::nullopt);
  EXPECT_EQ(layout::index_picture("birds", -1), std::nullopt);
  EXPECT_EQ(layout::pondrix_page("birds", 1, 0), std::nullopt);
}

// A name in table `block` comes from the content service; listing it must not let it
// choose where anything is written.
TEST(PackageLayout, HostileNamesInTheCatalogueStayInsideTheDocuments) {
  // Declared first and so destroyed last, after the store and the files that work inside it.
  px::test::TempDir dir;
  px::Files files({dir / "resources", dir / "documents", dir / "temporary"});
  AppState state;
  db_load store(files, state);
  store.createtable();
  const std::string hostile[] = {"../x", "a/b", ""};
  // The ids run from 3 to 5 while the pictures expected below are block1 to block3, so the file
  // names follow neither the id nor the package name.
  int64_t id = 3;
  for (const std::string& name : hostile) {
    ASSERT_TRUE(insert_catalogue_package(
        files, {std::to_string(id++), name, px::encode_base64("picture"), "0", "0", "1"}));
  }

  store.read_blk_count();

  // Must stop the test on failure: with an empty block_name the loop below would check nothing and
  // pass.
  ASSERT_EQ(state.block_count, 3);
  for (const std::string& name : state.block_name) {
    EXPECT_EQ(layout::index_folder(name), std::nullopt) << name;
    EXPECT_EQ(layout::question_folder(name, 1), std::nullopt) << name;
  }
  std::vector<std::string> written;
  // Walks the whole temporary directory, not just documents, so a file written one level up
  // through "../x" would show in the list as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    written.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
  }
  // Directory iteration has no fixed order; sorting makes the exact comparison below possible.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written,
            (std::vector<std::string>{"documents", "documents/block1.png", "documents/block2.png",
                                      "documents/block3.png", "documents/block_pictures.record",
                                      "documents/db_pdx.sqlite"}));
}

}  // namespace
}  // namespace pondrix
