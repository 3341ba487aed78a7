// The reply form of every endpoint the app calls, as the app reads it.

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base64.h"
#include "platform/http_client.h"
#include "service/authoring/package_publisher.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

using nlohmann::json;

// Base64 text as long as the built-in package's picture (569 by 627).
std::string builtin_size_picture_text() {
  // 171076 is divisible by 4, as the length of padded base64 must be. The 22-character pattern
  // repeats by k % 22, so k = 22 starts again at its first letter and the literal's closing null
  // is never copied.
  std::string text(171076, 'A');
  for (size_t k = 0; k < text.size(); ++k) text[k] = "iVBORw0KGgoAAAANSUhEUg"[k % 22];
  return text;
}

// GoogleTest builds a new fixture for each test, so no publication or count carries over; the
// exact ids and counts asserted below depend on that.
class EndpointsTest : public ::testing::Test {
 protected:
  // Three packages: sea (id 3) and sky (4) listed, moon (5) hidden.
  void publish_catalogue() {
    // The order of these calls fixes the ids and the positions the tests index by: a package added
    // before sky would shift both.
    service.publish(folder_recipe("sea", {"Why is the sea salty?"}));
    service.publish(folder_recipe("sky", {"Why is the sky blue?", "Where do stars go?"}));
    FolderRecipe moon = folder_recipe("moon", {"Why does the moon change?"});
    // The hidden package comes last, so the highest id in the store is one that get_block must not
    // list.
    moon.manifest_extra = ", \"active\": 0";
    service.publish(moon);
  }

  // For replies that must be JSON: "no data" makes the parse throw, which fails the test. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  json get_json(const std::string& target) {
    const HttpReply reply = http_get(service.port(), target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.at("content-type"), "application/json");
    return json::parse(reply.body);
  }

  // Leaves the status unchecked, for replies whose whole text is compared, such as "no data".
  std::string get_body(const std::string& target) { return http_get(service.port(), target).body; }

  RunningService service;
};

TEST_F(EndpointsTest, EmptyServiceAnswersNoDataWhereTheAppExpectsIt) {
  EXPECT_EQ(get_body("/get_block.php?id="), "no data");
  EXPECT_EQ(get_body("/get_block.php?id=2"), "no data");
  EXPECT_EQ(get_body("/get_questions.php?count=0"), "no data");
  // Unlike the other endpoints here, the counters answer an empty store with an empty JSON array.
  EXPECT_EQ(get_json("/get_count_like_downloads.php"), json::array());
}

TEST_F(EndpointsTest, GetBlockWithEmptyIdListsEveryActivePackageInIdOrder) {
  publish_catalogue();
  const json records = get_json("/get_block.php?id=");
  ASSERT_EQ(records.size(), 2u);
  json sea = records[0];
  EXPECT_EQ(px::decode_base64(sea["img"].get<std::string>()),
            read_file(service.source("sea") / "list.png"));
  // With the picture checked and removed, the rest is compared as a whole, so an extra field or a
  // number in place of a string fails.
  sea.erase("img");
  EXPECT_EQ(
      sea, json({{"id", "3"}, {"name", "sea"}, {"like", "0"}, {"download", "0"}, {"active", "1"}}));
  EXPECT_EQ(records[1]["id"], "4");
  EXPECT_EQ(records[1]["name"], "sky");
}

TEST_F(EndpointsTest, PictureTextOfAnyKindStillMakesValidJson) {
  NewPackage odd;
  odd.name = "odd";
  odd.img_base64 = "not \"base64\"\n\\";
  // Goes straight to the store, past the authoring step, so the text reaches the reply as it
  // stands. Its quotes, line break and backslash must be escaped for the parse to give the same
  // text back.
  service.store().publish_package(odd, [] {});
  const json records = get_json("/get_block.php?id=");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["img"], odd.img_base64);
  EXPECT_EQ(records[0]["name"], "odd");
}

TEST_F(EndpointsTest, GetBlockListsOnlyWhatLiesAboveTheAppsLastId) {
  publish_catalogue();
  // The app sends the id of the last listed row it holds; 2 is its own seed row.
  const json after_seed = get_json("/get_block.php?id=2");
  ASSERT_EQ(after_seed.size(), 2u);
  const json after_sea = get_json("/get_block.php?id=3");
  ASSERT_EQ(after_sea.size(), 1u);
  EXPECT_EQ(after_sea[0]["name"], "sky");
  // Above 4 there is only the hidden moon, and above 5 nothing. "3%0D%0A" decodes to 3 and a line
  // break; were it read as 3, sky would be listed.
  for (const std::string& id : std::vector<std::string>{"4", "5", "99", "abc", "3%0D%0A"}) {
    EXPECT_EQ(get_body("/get_block.php?id=" + id), "no data") << "id=" << id;
  }
}

TEST_F(EndpointsTest, CountersGiveOneRecordPerPackageListedOrNot) {
  publish_catalogue();
  service.store().add_like("sky");
  const json counters = get_json("/get_count_like_downloads.php");
  ASSERT_EQ(counters.size(), 3u);
  // The version tells a device that holds sky whether it holds this one.
  const std::string sky_version = std::to_string(service.store().all_packages()[1].version);
  // sky was published second, hence index 1 here and in all_packages(). Its count of 3 is one more
  // than its two questions.
  EXPECT_EQ(counters[1], json({{"id_name", "sky"},
                               {"like", "1"},
                               {"download", "0"},
                               {"count", "3"},
                               {"version", sky_version}}));
  EXPECT_EQ(counters[2]["id_name"], "moon");
}

TEST_F(EndpointsTest, UpdateLikesCountsOneLikeForAKnownPackageOnly) {
  publish_catalogue();
  EXPECT_EQ(get_json("/update_likes.php?block_nm=sea"), json::parse(R"([{"id_name":"sea"}])"));
  EXPECT_EQ(service.likes_of("sea"), 1);
  // Names must match exactly: "sea%27" decodes to sea with an apostrophe, and "SEA" differs only
  // in case. The totals checked after the loop show that no refused request added a like.
  for (const std::string& name : std::vector<std::string>{"", "ocean", "sea%27", "SEA", "sea/x"}) {
    EXPECT_EQ(get_body("/update_likes.php?block_nm=" + name), "no data") << name;
  }
  EXPECT_EQ(get_body("/update_likes.php"), "no data");
  EXPECT_EQ(service.likes_of("sea"), 1);
  EXPECT_EQ(service.likes_of("sky"), 0);
}

TEST_F(EndpointsTest, GetQuestionsListsEveryOpenQuestionWithItsStatus) {
  service.store().add_open_question("Draw why cats purr", "Active");
  service.store().add_open_question("Why do we yawn?", "Closed");
  const json questions = get_json("/get_questions.php?count=0");
  const json expected = json::parse(R"([
    {"id": "1", "question": "Draw why cats purr", "status": "Active"},
    {"id": "2", "question": "Why do we yawn?", "status": "Closed"}])");
  EXPECT_EQ(questions, expected);
}

TEST_F(EndpointsTest, IndexArchiveFetchIsTheFileAndCountsOneDownload) {
  publish_catalogue();
  const HttpReply reply = http_get(service.port(), "/sky/sky_index.zip");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.headers.at("content-type"), "application/zip");
  EXPECT_EQ(reply.body, read_file(service.data() / "files/sky/sky_index.zip"));
  EXPECT_EQ(service.downloads_of("sky"), 1);
  EXPECT_EQ(service.downloads_of("sea"), 0);
}

// The count cannot be written (here a trigger fails it, as a full disk would): the
// reader still gets the package, the failure is in the log, and the download is kept
// and written once the store takes it again.
TEST_F(EndpointsTest, IndexArchiveIsServedAndItsDownloadKeptWhileItCannotBeWritten) {
  // The trigger is set through a second connection to the service's own database file, after
  // publishing, so that only the counting meets it.
  publish_catalogue();
  SQLite::Database db(content_database(service.data()), SQLite::OPEN_READWRITE);
  db.exec(
      "CREATE TRIGGER no_room BEFORE INSERT ON package_count "
      "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  ::testing::internal::CaptureStderr();
  // Capture starts before the request, so the log line is caught whenever the failed write
  // happens.
  const HttpReply reply = http_get(service.port(), "/sky/sky_index.zip");
  // Forces a write attempt now rather than waiting for the timed one; false reports that the
  // counts are still unwritten.
  EXPECT_FALSE(service.store().flush_downloads());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, read_file(service.data() / "files/sky/sky_index.zip"));
  EXPECT_NE(log.find("counts not written"), std::string::npos) << log;
  EXPECT_EQ(service.downloads_of("sky"), 0);
  db.exec("DROP TRIGGER no_room");
  // No further request is made, so the 1 read next can only be the download kept from the failed
  // write.
  EXPECT_TRUE(service.store().flush_downloads());
  EXPECT_EQ(service.downloads_of("sky"), 1);
}

TEST_F(EndpointsTest, QuestionArchiveFetchCountsNoDownload) {
  publish_catalogue();
  const HttpReply reply = http_get(service.port(), "/sky/sky_pdx2.zip");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, read_file(service.data() / "files/sky/sky_pdx2.zip"));
  EXPECT_EQ(service.downloads_of("sky"), 0);
  // sky has two questions, so pdx2 is its last archive and pdx3 does not exist.
  EXPECT_EQ(http_get(service.port(), "/sky/sky_pdx3.zip").status, 404);
}

TEST_F(EndpointsTest, WrongMethodsAndUnknownPathsAreRefused) {
  EXPECT_EQ(http_post(service.port(), "/get_block.php?id=", "").status, 405);
  // This path is known but not for GET, hence 405 rather than 404.
  EXPECT_EQ(http_get(service.port(), "/json/1.3/registerDevice").status, 405);
  EXPECT_EQ(http_get(service.port(), "/index.php").status, 404);
  EXPECT_EQ(http_get(service.port(), "/content.sqlite").status, 404);
}

// 60 packages with pictures of the built-in size are over 10 MB, more than the app takes
// in one reply: each reply is a page the app can take, and asking after the last id of
// each page walks the whole catalogue in order.
TEST_F(EndpointsTest, ALongCatalogueComesInPagesTheAppCanTakeOneAfterAnother) {
  constexpr int kPackages = 60;
  const std::string picture = builtin_size_picture_text();
  std::vector<int64_t> published;
  for (int k = 0; k < kPackages; ++k) {
    // publish_package returns the new id; kept in order, these are what the walk must yield.
    published.push_back(
        service.store().publish_package({"pkg" + std::to_string(k), picture, true, 1}, [] {}));
  }
  // Taken from the app's own HTTP client, so the test follows that limit if it changes.
  const uint64_t app_reply_bound = px::HttpLimits{}.max_body_bytes;
  std::vector<int64_t> listed;
  std::string after;
  int pages = 0;
  // The bound ends the walk even if a page were repeated for ever. The first request has an empty
  // id, and the closing "no data" reply is not counted as a page.
  for (; pages < kPackages; ++pages) {
    const HttpReply reply = http_get(service.port(), "/get_block.php?id=" + after);
    ASSERT_LE(reply.body.size(), app_reply_bound) << "page " << pages;
    if (reply.body == "no data") break;
    for (const json& record : json::parse(reply.body)) {
      listed.push_back(std::stoll(record["id"].get<std::string>()));
    }
    after = std::to_string(listed.back());
  }
  // Equality rules out gaps, repeats and disorder at the page edges; more than one page shows that
  // the catalogue really was split.
  EXPECT_EQ(listed, published);
  EXPECT_GT(pages, 1);
}

TEST(BasePathTest, EndpointsLiveBelowTheBasePathOnly) {
  ServerConfig config = test_server_config();
  config.base_path = "/content";
  RunningService service(config);
  service.publish(folder_recipe("sea"));
  EXPECT_EQ(http_get(service.port(), "/content/get_block.php?id=").status, 200);
  EXPECT_EQ(http_get(service.port(), "/content/sea/sea_index.zip").status, 200);
  EXPECT_EQ(http_get(service.port(), "/get_block.php?id=").status, 404);
  // The base path must end at a slash: sharing its leading letters is not enough.
  EXPECT_EQ(http_get(service.port(), "/contentget_block.php").status, 404);
}

}  // namespace
}  // namespace pondrix::content::test
