// A published package fixed by its author: update-package publishes a new version under
// the same name and id while the service runs, the counts carry over, the devices learn
// of it from the counters reply, and a device still holding the earlier index can fetch
// every question archive that index names. A failed or interrupted update leaves the
// published version whole.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "content/index_csv.h"
#include "platform/zip_extraction.h"
#include "service/authoring/package_publisher.h"
#include "service/authoring/publication_recovery.h"
#include "service/authoring/version_marker.h"
#include "service/authoring/version_placement.h"
#include "service/store/postgres_connection.h"
#include "service/store/sqlite_content_store.h"
#include "service/store/store_location.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The captions of a published index archive, read as the app reads them.
std::vector<std::string> captions_in(const fs::path& index_archive) {
  px::test::TempDir device;
  const px::ExtractResult result = px::extract_zip(index_archive.string(), device.path().string());
  EXPECT_TRUE(result.ok) << result.error;
  std::vector<std::string> captions;
  const std::string name = index_archive.stem().string();  // "<name>_index"
  for (const IndexRecord& record : read_index_csv(read_file(device / name / (name + ".csv")))) {
    captions.push_back(record.question);
  }
  return captions;
}

json counters_record(uint16_t port, const std::string& name) {
  for (const json& record : json::parse(http_get(port, "/get_count_like_downloads.php").body)) {
    if (record["id_name"] == name) return record;
  }
  return {};
}

class PackageUpdateTest : public ::testing::Test {
 protected:
  fs::path files() const { return files_folder(service.data()); }
  fs::path archive(const std::string& file) const { return files() / "sea" / file; }

  // The files of the published folder by name, with their contents.
  std::map<std::string, std::string> published_files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(files() / "sea"))
      contents[entry.path().filename().string()] = read_file(entry.path());
    return contents;
  }

  void SetUp() override {
    id = service.publish(folder_recipe("sea", {"Why is the sea salty?", "Why is it wet?"}));
  }

  RunningService service;
  px::test::TempDir update_source;
  int64_t id = 0;
};

// The author changes a caption, draws a new list picture and drops a question: the
// running service lists the new version at once under the same id, with the counts it
// had, and the devices see a new version in the counters.
TEST_F(PackageUpdateTest, ANewVersionReplacesThePublishedOneUnderTheSameNameAndId) {
  ASSERT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sea").status, 200);
  ASSERT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 200);
  const std::string before_version = counters_record(service.port(), "sea")["version"];
  const std::string before_picture =
      json::parse(http_get(service.port(), "/get_block.php?id=").body)[0]["img"];
  const HttpReply before_index = http_get(service.port(), "/sea/sea_index.zip");

  FolderRecipe fixed = folder_recipe("sea", {"Why is the sea so salty?"});
  fixed.with_enlargeable_pondrix = false;
  write_author_folder(update_source.path(), fixed);
  write_file(update_source / "list.png", png_picture(569, 627, "sea list, redrawn"));
  const PublishOutcome outcome = update_package(service.data(), update_source.path());
  ASSERT_TRUE(outcome.ok()) << outcome.problems.front();
  EXPECT_EQ(outcome.id, id);

  EXPECT_EQ(captions_in(archive("sea_index.zip")),
            std::vector<std::string>{"Why is the sea so salty?"});
  const json catalogue = json::parse(http_get(service.port(), "/get_block.php?id=").body);
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0]["id"], std::to_string(id));
  EXPECT_NE(catalogue[0]["img"], before_picture);
  EXPECT_EQ(service.likes_of("sea"), 1);
  EXPECT_EQ(service.downloads_of("sea"), 2);
  const json counters = counters_record(service.port(), "sea");
  EXPECT_EQ(counters["version"], std::to_string(outcome.version));
  EXPECT_NE(counters["version"], before_version);

  // A client's copy of the earlier index is not taken for the new one.
  const HttpReply revalidated = http_request(service.port(), "GET", "/sea/sea_index.zip",
                                             {"If-None-Match: " + before_index.headers.at("etag")});
  EXPECT_EQ(revalidated.status, 200);
  EXPECT_TRUE(revalidated.body == read_file(archive("sea_index.zip")));
  EXPECT_NE(revalidated.headers.at("etag"), before_index.headers.at("etag"));
  const HttpReply question = http_get(service.port(), "/sea/sea_pdx1.zip");
  EXPECT_EQ(question.headers.at("cache-control"), "public, no-cache")
      << "a question archive may change with an update";
}

// A picture redrawn in the same second and to the same size gives an archive of the same
// size: its tag is still not the earlier archive's, so no cache keeps the earlier one.
TEST_F(PackageUpdateTest, AnArchiveOfTheSameSizeGetsAnotherTag) {
  const HttpReply earlier = http_get(service.port(), "/sea/sea_pdx1.zip");
  write_author_folder(update_source.path(),
                      folder_recipe("sea", {"Why is the sea salty?", "Why is it wet?"}));
  write_file(update_source / "q1/question.png", png_picture(768, 924, "sea/q1/questiom"));
  ASSERT_TRUE(update_package(service.data(), update_source.path()).ok());
  const HttpReply now = http_get(service.port(), "/sea/sea_pdx1.zip");
  ASSERT_EQ(now.body.size(), earlier.body.size());
  EXPECT_TRUE(now.body != earlier.body);
  EXPECT_NE(now.headers.at("etag"), earlier.headers.at("etag"));
  EXPECT_NE(now.headers.at("last-modified"), earlier.headers.at("last-modified"));
}

// A device installed the earlier index, with two questions, before the update that
// kept one: it can still fetch question 2, the earlier version's own archive.
TEST_F(PackageUpdateTest, ADeviceWithTheEarlierIndexStillGetsEveryQuestionItNames) {
  const std::string earlier_second = read_file(archive("sea_pdx2.zip"));
  const std::string earlier_first = read_file(archive("sea_pdx1.zip"));
  write_author_folder(update_source.path(), folder_recipe("sea", {"Why is the sea so salty?"}));
  write_file(update_source / "q1/question.png", png_picture(768, 924, "redrawn"));
  ASSERT_TRUE(update_package(service.data(), update_source.path()).ok());

  const HttpReply second = http_get(service.port(), "/sea/sea_pdx2.zip");
  EXPECT_EQ(second.status, 200);
  EXPECT_TRUE(second.body == earlier_second) << "question 2 is the earlier version's";
  const HttpReply first = http_get(service.port(), "/sea/sea_pdx1.zip");
  EXPECT_EQ(first.status, 200);
  EXPECT_TRUE(first.body != earlier_first) << "question 1 is the new version's";

  // And after a later update with two questions again, question 2 is the newest one's.
  write_author_folder(update_source.path(), folder_recipe("sea", {"One?", "Two?"}));
  write_file(update_source / "q2/truth.jpg", jpeg_picture(768, 5000, "rewritten"));
  ASSERT_TRUE(update_package(service.data(), update_source.path()).ok());
  EXPECT_TRUE(http_get(service.port(), "/sea/sea_pdx2.zip").body != earlier_second);
}

// A folder with a problem leaves every published file as it was.
TEST_F(PackageUpdateTest, AFailedUpdateLeavesThePublishedVersionWhole) {
  const std::map<std::string, std::string> published = published_files();
  write_author_folder(update_source.path(), folder_recipe("sea", {"Why is the sea so salty?"}));
  write_file(update_source / "q1/truth.jpg", png_picture(768, 5000));
  const PublishOutcome refused = update_package(service.data(), update_source.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.problems.front().find("q1/truth.jpg"), std::string::npos);
  EXPECT_EQ(published_files(), published);
}

// An update whose row cannot be committed after its folder was exchanged for the
// published one (a check the database makes at commit fails, as a full disk or a lost
// server would fail it): the published folder is put back as it was.
TEST(PackageUpdateCommitTest, AnUpdateWhoseCommitFailsPutsThePublishedFolderBack) {
  px::test::TempDir data;
  px::test::TempDir source;
  const std::string uri = PostgresCluster::shared().new_database();
  const StoreLocation location{StoreKind::kPostgres, uri};
  write_author_folder(source.path(), folder_recipe("sea", {"Why is the sea salty?", "Wet?"}));
  ASSERT_TRUE(add_package(data.path(), source.path(), location).ok());
  const fs::path folder = files_folder(data.path()) / "sea";
  std::map<std::string, std::string> published;
  for (const auto& entry : fs::directory_iterator(folder))
    published[entry.path().filename().string()] = read_file(entry.path());
  {
    PgConnection connection(uri, 5000, false);
    connection.exec_script(R"sql(
      CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$
      BEGIN RAISE EXCEPTION 'could not write to file: No space left on device'; END $$;
      CREATE CONSTRAINT TRIGGER full_disk AFTER UPDATE ON package
        DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit();)sql");
  }
  write_author_folder(source.path(), folder_recipe("sea", {"Why is the sea so salty?"}));
  const PublishOutcome failed = update_package(data.path(), source.path(), location);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.problems.front().find("No space left"), std::string::npos)
      << failed.problems.front();
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(folder))
    after[entry.path().filename().string()] = read_file(entry.path());
  EXPECT_EQ(after, published);
  EXPECT_EQ(captions_in(folder / "sea_index.zip"),
            (std::vector<std::string>{"Why is the sea salty?", "Wet?"}));
  for (const auto& entry : fs::directory_iterator(files_folder(data.path())))
    EXPECT_EQ(entry.path().filename(), "sea") << "no staging folder is left";
}

// A run killed after exchanging its folder for the published one and before its row
// committed, made here as such a run leaves it: the next run of the tool puts the
// published version back, and the update can then be made again.
TEST_F(PackageUpdateTest, AnUpdateKilledBeforeItsRowCommittedIsUndoneByTheNextRun) {
  const std::map<std::string, std::string> published = published_files();
  const fs::path staging = files() / ".staging-K1ll3d";
  fs::create_directories(staging / "sea");
  write_file(staging / "sea/sea_index.zip", "the new version's archive");
  VersionPlacement(staging / "sea", files() / "sea", 1).place(9999999999999);
  ASSERT_EQ(read_file(archive("sea_index.zip")), "the new version's archive");

  write_author_folder(update_source.path(), folder_recipe("sea", {"Why is the sea so salty?"}));
  SqliteContentStore store(content_database(service.data()));
  const RecoveryReport report = recover_interrupted_publication(service.data(), store);
  EXPECT_TRUE(report.failed.empty()) << report.failed.front();
  ASSERT_FALSE(report.removed.empty());
  EXPECT_NE(report.removed.front().find("its update was interrupted"), std::string::npos);
  std::map<std::string, std::string> restored = published_files();
  EXPECT_EQ(restored, published);
  EXPECT_FALSE(fs::exists(staging));

  ASSERT_TRUE(update_package(service.data(), update_source.path()).ok());
  EXPECT_EQ(captions_in(archive("sea_index.zip")),
            std::vector<std::string>{"Why is the sea so salty?"});
}

// The author's road through the tool: add-package again, and after unpublish, points
// to update-package, which publishes the fix under the same id and lists it again.
TEST(PackageUpdateToolTest, AddingAPublishedNameAgainNamesUpdatePackageWhichFixesIt) {
  px::test::TempDir data;
  px::test::TempDir source;
  write_author_folder(source / "moon2", folder_recipe("moon2", {"Why is the moon round?"}));
  const auto tool = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--data", data.path().string()});
    return run_tool(args);
  };
  ASSERT_EQ(tool({"add-package", (source / "moon2").string()}).exit_code, 0);
  for (const char* step : {"again", "after unpublish"}) {
    if (std::string(step) == "after unpublish") {
      ASSERT_EQ(tool({"unpublish", "moon2"}).exit_code, 0);
    }
    const ToolRun again = tool({"add-package", (source / "moon2").string()});
    EXPECT_EQ(again.exit_code, 1) << step;
    EXPECT_NE(again.err.find("update-package"), std::string::npos) << step << ": " << again.err;
  }
  write_file(source / "moon2/q1/question.txt", "Why is the moon so round?\n");
  const ToolRun updated = tool({"update-package", (source / "moon2").string()});
  EXPECT_EQ(updated.exit_code, 0) << updated.err;
  EXPECT_TRUE(updated.out.starts_with("published " + (source / "moon2").string() + " as version "))
      << updated.out;
  EXPECT_TRUE(updated.out.ends_with(" of package id 3\n")) << updated.out;
  EXPECT_NE(tool({"list"}).out.find("3\tmoon2\t1\t"), std::string::npos) << "listed again";
  EXPECT_EQ(captions_in(data / "files/moon2/moon2_index.zip"),
            std::vector<std::string>{"Why is the moon so round?"});

  write_author_folder(source / "sun", folder_recipe("sun"));
  const ToolRun unknown = tool({"update-package", (source / "sun").string()});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("no package named \"sun\" is published; pondrix-content add-package"),
            std::string::npos)
      << unknown.err;
  write_author_folder(source / "Moon2", folder_recipe("Moon2"));
  EXPECT_NE(
      tool({"update-package", (source / "Moon2").string()}).err.find("published as \"moon2\""),
      std::string::npos);
}

}  // namespace
}  // namespace pondrix::content::test
