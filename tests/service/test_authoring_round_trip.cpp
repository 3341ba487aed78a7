// A published package, unpacked by the app's own extractor and read by the app's own
// CSV reader, gives back exactly what the author wrote: captions with their commas and
// apostrophes, and every picture under the name the reading screens look for.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "content/index_csv.h"
#include "platform/base64.h"
#include "platform/zip_extraction.h"
#include "service/authoring/package_publisher.h"
#include "service/store/sqlite_content_store.h"
#include "tests/service/author_folder_builder.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// The fixture writes a five-question author folder and publishes it into an empty data folder
// before each test. The tests then unpack the published archives or open the catalogue, and
// compare what they find with the author's files. Archive contents are mostly compared as whole
// maps from path to bytes, so a missing, extra or altered file fails alike. The number of captions
// here sets the number of questions, and the caption at index 0 belongs to the author folder q1.
const std::vector<std::string> kCaptions = {
    "Why do zebras have stripes, and spots?",
    "What's a cat's favourite word?",
    "Why, oh why, do owls hoot at night,",
    "How do 100 ants, 2 bees and 1 frog share a leaf?",
    "Pourquoi la mer est-elle salée ? \"Because\", said Mum's friend",
};

// Every file below root by its relative path, with its contents.
std::map<std::string, std::string> files_below(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // Forward slashes and paths relative to root let the keys match the literals in the tests,
      // and the map's sorting makes the order of the directory walk irrelevant. Folders are
      // skipped, so an empty one would go unnoticed.
      files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
    }
  }
  return files;
}

class AuthoringRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source.path(), folder_recipe("animals", kCaptions));
    const PublishOutcome outcome = add_package(data.path(), source.path());
    // The message is evaluated only on failure, so front() is not called on the empty list of a
    // good outcome. A fatal failure here also keeps the test body from running.
    ASSERT_TRUE(outcome.ok()) << outcome.problems.front();
    EXPECT_EQ(outcome.id, 3);
  }

  // Unpacks a published archive into a fresh documents folder, as the app does.
  std::map<std::string, std::string> unpack(const std::string& archive) {
    // A folder per archive name keeps the files of one archive out of the map returned for the
    // next.
    const fs::path documents = device / archive;
    fs::create_directories(documents);
    const px::ExtractResult result =
        px::extract_zip((data / ("files/animals/" + archive)).string(), documents.string());
    // An ASSERT cannot be used in a function that returns a value, so after a failure the caller
    // still gets whatever was unpacked.
    EXPECT_TRUE(result.ok) << archive << ": " << result.error;
    return files_below(documents);
  }

  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir device;
};

TEST_F(AuthoringRoundTripTest, IndexArchiveReadsBackThroughTheAppsCsvReader) {
  const auto files = unpack("animals_index.zip");
  std::map<std::string, std::string> pictures = files;
  const std::string csv = pictures.at("animals_index/animals_index.csv");
  // With the CSV taken out, only pictures remain, and the final comparison can demand an exact
  // match.
  pictures.erase("animals_index/animals_index.csv");

  const std::vector<IndexRecord> records = read_index_csv(csv);
  // Fatal, because the loop indexes kCaptions by record.
  ASSERT_EQ(records.size(), kCaptions.size());
  std::map<std::string, std::string> expected_pictures;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(records[i].number, n);
    EXPECT_EQ(records[i].package, "animals");
    EXPECT_EQ(records[i].picture, "animals_index" + n + ".png");
    EXPECT_EQ(records[i].question, kCaptions[i]);
    EXPECT_EQ(records[i].type_que, "1");
    EXPECT_EQ(records[i].active, "1");
    expected_pictures["animals_index/animals_index" + n + ".png"] =
        read_file(source / ("q" + n + "/index.png"));
  }
  EXPECT_EQ(pictures, expected_pictures);
}

TEST_F(AuthoringRoundTripTest, QuestionArchivesHoldEveryPictureUnderItsReadingName) {
  for (size_t i = 1; i <= kCaptions.size(); ++i) {
    const std::string n = std::to_string(i);
    const fs::path q = source / ("q" + n);
    // Question 2 gives "animals_pdx2/" and then the number again before each name, so its
    // question.png is expected as animals_pdx2/2lp.png.
    const std::string inner = "animals_pdx" + n + "/";
    std::map<std::string, std::string> expected = {
        {inner + n + "bg.jpg", read_file(q / "bg.jpg")},
        {inner + n + "lp.png", read_file(q / "question.png")},
        {inner + n + "truth.jpg", read_file(q / "truth.jpg")},
        {inner + n + "dx2ks.png", read_file(q / "pondrix2_small.png")},
        {inner + n + "dx2kb.jpg", read_file(q / "pondrix2_large.jpg")},
    };
    // These six join the five above, making eleven files in each archive.
    for (int k = 1; k <= 6; ++k) {
      const std::string pondrix = "pondrix" + std::to_string(k) + ".png";
      expected[inner + n + "dx" + std::to_string(k) + ".png"] = read_file(q / pondrix);
    }
    EXPECT_EQ(unpack("animals_pdx" + n + ".zip"), expected) << "question " << n;
  }
}

TEST_F(AuthoringRoundTripTest, CatalogueRowCarriesThePictureAndTheFilesSitInPlace) {
  SqliteContentStore store(content_database(data.path()));
  const std::vector<PackageRecord> packages = store.all_packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].id, 3);
  EXPECT_EQ(packages[0].name, "animals");
  EXPECT_TRUE(packages[0].active);
  EXPECT_EQ(packages[0].questions, static_cast<int>(kCaptions.size()));
  EXPECT_EQ(px::decode_base64(packages[0].img_base64), read_file(source / "list.png"));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(data / "files")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"animals"}) << "no staging folder is left behind";
}

TEST_F(AuthoringRoundTripTest, NextPackageTakesTheNextIdAndMayLeaveOutTheLargePictures) {
  px::test::TempDir second;
  FolderRecipe plants = folder_recipe("plants");
  plants.with_enlargeable_pondrix = false;
  write_author_folder(second.path(), plants);
  // The fixture has already published "animals" as 3 into this same data folder, hence 4 below.
  const PublishOutcome outcome = add_package(data.path(), second.path());
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.id, 4);
  const px::ExtractResult result =
      px::extract_zip((data / "files/plants/plants_pdx1.zip").string(), device.path().string());
  ASSERT_TRUE(result.ok) << result.error;
  // Two fewer than the eleven of a full archive: dx2ks and dx2kb are both absent.
  EXPECT_EQ(result.files, 9u);  // bg, lp, truth and six pondrixes
  EXPECT_FALSE(fs::exists(device / "plants_pdx1/1dx2ks.png"));
}

}  // namespace
}  // namespace pondrix::content::test
