// The read endpoints keep their bodies between requests; every committed change, made
// through the service or by another writer of the same file, shows in the next reply,
// and likes and downloads within the counts refresh.

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "service/authoring/package_publisher.h"
#include "service/http/catalogue_pages.h"
#include "service/http/reply_cache.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/support/pump_until.h"

namespace pondrix::content::test {
namespace {

using nlohmann::json;

json get_json(const RunningService& service, const std::string& target) {
  const HttpReply reply = http_get(service.port(), target);
  EXPECT_EQ(reply.status, 200) << target;
  return reply.body == "no data" ? json("no data") : json::parse(reply.body);
}

json counters_of(const RunningService& service, const std::string& name) {
  for (const json& record : get_json(service, "/get_count_like_downloads.php")) {
    if (record["id_name"] == name) return record;
  }
  return nullptr;
}

// Reads the counters and the catalogue until both show the counts, for a bound far
// beyond the refresh; false when they never did.
bool counts_show(const RunningService& service, const std::string& name, const std::string& count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    const json counters = counters_of(service, name);
    const json catalogue = get_json(service, "/get_block.php?id=");
    if (counters["like"] == count && counters["download"] == count &&
        catalogue[0]["like"] == count && catalogue[0]["download"] == count)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Counts do not throw the kept replies away; the counts in them are read again once a
// refresh has passed, with no write of another kind to move them on.
TEST(ReplyFreshnessTest, LikesAndDownloadsShowAfterTheCountsRefresh) {
  RunningService service;
  service.publish(folder_recipe("sea"));
  for (int round = 1; round <= 3; ++round) {
    // Read twice, so that the second read is served from what the first one kept.
    get_json(service, "/get_block.php?id=");
    get_json(service, "/get_count_like_downloads.php");
    ASSERT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sea").status, 200);
    ASSERT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 200);
    EXPECT_TRUE(counts_show(service, "sea", std::to_string(round))) << "round " << round;
  }
}

// A publication moves the store's version on, so it is listed in the very next reply
// however new the kept catalogue's counts are.
TEST(ReplyFreshnessTest, APublicationShowsAtOnceWhileCountsAreKept) {
  RunningService service;
  service.publish(folder_recipe("sea"));
  ASSERT_EQ(get_json(service, "/get_block.php?id=").size(), 1u);
  service.publish(folder_recipe("sky"));
  const json catalogue = get_json(service, "/get_block.php?id=");
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue[1]["name"], "sky");
  ASSERT_TRUE(service.store().set_active("sea", false));
  EXPECT_EQ(get_json(service, "/get_block.php?id=").size(), 1u);
}

TEST(ReplyFreshnessTest, ChangesByAnotherWriterOfTheFileShowInTheNextReplies) {
  RunningService service;
  service.publish(folder_recipe("sea"));
  EXPECT_EQ(get_json(service, "/get_block.php?id=").size(), 1u);
  EXPECT_EQ(get_json(service, "/get_block.php?id=3"), "no data");
  EXPECT_EQ(get_json(service, "/get_questions.php?count=0"), "no data");

  // The authoring tool's own connections, as when it runs beside the service.
  service.publish(folder_recipe("sky"));
  EXPECT_EQ(get_json(service, "/get_block.php?id=3")[0]["name"], "sky");
  {
    SqliteContentStore tool(content_database(service.data()));
    ASSERT_TRUE(tool.set_active("sea", false));
    tool.add_open_question("Draw why cats purr", "Active");
    ASSERT_TRUE(tool.add_like("sky"));
  }
  const json catalogue = get_json(service, "/get_block.php?id=");
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0]["name"], "sky");
  EXPECT_EQ(catalogue[0]["like"], "1");
  EXPECT_EQ(counters_of(service, "sky")["like"], "1");
  EXPECT_EQ(get_json(service, "/get_questions.php?count=0")[0]["question"], "Draw why cats purr");
}

TEST(StoreUpgradeTest, CountersOfAFirstVersionFileAreKeptAndStillCount) {
  px::test::TempDir data;
  const std::filesystem::path file = content_database(data.path());
  {
    SQLite::Database old(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec(R"sql(
      CREATE TABLE package (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, img TEXT NOT NULL,
        likes INTEGER NOT NULL DEFAULT 0, downloads INTEGER NOT NULL DEFAULT 0,
        active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)), questions INTEGER NOT NULL);
      INSERT INTO package VALUES (3, 'sea', 'iVBORw0KGgo=', 7, 11, 1, 2), (4, 'sky', '', 0, 5, 0, 1);
      PRAGMA user_version=1;)sql");
  }
  SqliteContentStore store(file);
  ASSERT_TRUE(store.add_like("sea"));
  ASSERT_TRUE(store.add_download("sky"));
  const std::vector<PackageRecord> packages = store.all_packages();
  ASSERT_EQ(packages.size(), 2u);
  EXPECT_EQ(packages[0].name, "sea");
  EXPECT_EQ(packages[0].likes, 8);
  EXPECT_EQ(packages[0].downloads, 11);
  EXPECT_EQ(packages[0].img_base64, "iVBORw0KGgo=");
  EXPECT_EQ(packages[0].questions, 2);
  EXPECT_EQ(packages[1].downloads, 6);
  EXPECT_FALSE(packages[1].active);
}

// A file of the third version, from before packages could be unpublished: every
// package in it is still published, and can be unpublished.
TEST(StoreUpgradeTest, PackagesOfAThirdVersionFileStayPublished) {
  px::test::TempDir data;
  const std::filesystem::path file = content_database(data.path());
  SqliteContentStore(file).publish_package({"sea", "iVBORw0KGgo=", true, 2}, [] {});
  {
    SQLite::Database old(file, SQLite::OPEN_READWRITE);
    old.exec(
        "ALTER TABLE package DROP COLUMN unpublished; ALTER TABLE package DROP COLUMN version; "
        "PRAGMA user_version=3;");
  }
  SqliteContentStore store(file);
  ASSERT_EQ(store.active_packages_after(std::nullopt).size(), 1u);
  EXPECT_FALSE(store.all_packages()[0].unpublished);
  ASSERT_TRUE(store.unpublish("sea"));
  EXPECT_TRUE(store.active_packages_after(std::nullopt).empty());
}

// A file of the fourth version, from before packages had versions: its packages read
// version 0 and take a newer one with their first update.
TEST(StoreUpgradeTest, PackagesOfAFourthVersionFileHaveVersionZeroAndCanBeUpdated) {
  px::test::TempDir data;
  const std::filesystem::path file = content_database(data.path());
  SqliteContentStore(file).publish_package({"sea", "iVBORw0KGgo=", true, 2, 500}, [] {});
  {
    SQLite::Database old(file, SQLite::OPEN_READWRITE);
    old.exec("ALTER TABLE package DROP COLUMN version; PRAGMA user_version=4;");
  }
  SqliteContentStore store(file);
  EXPECT_EQ(store.all_packages()[0].version, 0);
  EXPECT_EQ(store.counters()[0].version, 0);
  store.update_package({"sea", "R0lGODlh", true, 3, 700}, [](int64_t) {});
  EXPECT_EQ(store.all_packages()[0].version, 700);
}

// Every get_block.php request is answered from one kept catalogue, whatever id it names:
// a client naming ever new ids does not make the service hold more.
TEST(ReplyCacheTest, OneKeptCatalogueAnswersEveryIdAndWhatIsKeptStaysTheSame) {
  RunningService service;
  const std::string picture(171076, 'A');
  for (const char* name : {"sea", "sky", "moon", "sun", "star"}) {
    service.store().publish_package({name, picture, true, 1}, [] {});
  }
  const HttpReply whole = http_get(service.port(), "/get_block.php?id=");
  ASSERT_EQ(json::parse(whole.body).size(), 5u);
  const size_t kept = service.routes().cached_bytes();
  EXPECT_GT(kept, 5 * picture.size());
  EXPECT_LE(kept, 2 * whole.body.size()) << "the records and the first page of them";

  for (int id = 0; id < 255; ++id) {
    // Ids at or below the first one all ask for the whole catalogue.
    const std::string target = "/get_block.php?id=" + std::to_string(-id);
    ASSERT_EQ(http_get(service.port(), target).body, whole.body) << target;
  }
  EXPECT_EQ(service.routes().cached_bytes(), kept);
}

CataloguePages three_packages(size_t picture_bytes) {
  std::vector<PackageRecord> packages;
  for (int64_t id = 3; id <= 5; ++id) {
    packages.push_back({id, "p" + std::to_string(id), std::string(picture_bytes, 'A'), 0, 0});
  }
  return CataloguePages(std::move(packages));
}

std::vector<CounterRecord> no_counts() {
  return {};
}

// With a refresh of nothing every request reads the counts again, and with one of an
// hour none does: what a count changes is put into the kept catalogue, which is built
// from the store only for a new version.
TEST(ReplyCacheTest, CountsGoIntoTheKeptCatalogueWhichIsBuiltOnlyForANewVersion) {
  int builds = 0;
  int count_reads = 0;
  std::vector<CounterRecord> counts = {{"p3", 0, 0}, {"p5", 0, 0}};
  auto build = [&] {
    ++builds;
    return three_packages(50);
  };
  auto read_counts = [&] {
    ++count_reads;
    return counts;
  };
  ReplyCache every_time(kReplyCacheBytes, std::chrono::milliseconds(0));
  const SharedCatalogue first = every_time.catalogue(7, build, read_counts);
  EXPECT_EQ(every_time.catalogue(7, build, read_counts), first) << "the counts did not change";
  counts = {{"p3", 4, 9}, {"p5", 1, 0}};
  const SharedCatalogue counted = every_time.catalogue(7, build, read_counts);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(count_reads, 2);
  const json records = json::parse(*counted->page_after(std::nullopt));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], json({{"id", "3"},
                              {"name", "p3"},
                              {"img", std::string(50, 'A')},
                              {"like", "4"},
                              {"download", "9"},
                              {"active", "1"}}));
  EXPECT_EQ(records[1]["like"], "0") << "a package the counts do not name keeps its own";
  EXPECT_EQ(records[2]["like"], "1");
  EXPECT_EQ(json::parse(*counted->page_after(4)), json::array({records[2]}));
  EXPECT_EQ(json::parse(*first->page_after(std::nullopt))[0]["like"], "0")
      << "a reply given out earlier does not change under its reader";
  every_time.catalogue(8, build, read_counts);
  EXPECT_EQ(builds, 2);

  ReplyCache hourly(kReplyCacheBytes, std::chrono::hours(1));
  count_reads = 0;
  const SharedCatalogue kept = hourly.catalogue(7, build, read_counts);
  for (int request = 0; request < 5; ++request)
    EXPECT_EQ(hourly.catalogue(7, build, read_counts), kept);
  EXPECT_EQ(count_reads, 0);
  EXPECT_EQ(builds, 3);
}

TEST(ReplyCacheTest, WhatIsKeptNeverPassesTheByteBound) {
  ReplyCache cache(1000);
  int builds = 0;
  auto build_catalogue = [&] {
    ++builds;
    return three_packages(400);
  };
  // Larger than the whole bound: built for each request, kept for none.
  for (int request = 1; request <= 3; ++request) {
    const SharedCatalogue catalogue = cache.catalogue(7, build_catalogue, no_counts);
    EXPECT_EQ(json::parse(*catalogue->page_after(4)).at(0)["id"], "5");
    EXPECT_EQ(cache.bytes(), 0u);
  }
  EXPECT_EQ(builds, 3);

  cache.body(CachedReply::kCounters, 7, [] { return std::string(600, 'c'); });
  EXPECT_EQ(cache.bytes(), 600u);
  cache.body(CachedReply::kCounters, 8, [] { return std::string(500, 'c'); });
  EXPECT_EQ(cache.bytes(), 500u) << "a newer body takes the place of the older";
  cache.body(CachedReply::kOpenQuestions, 8, [] { return std::string(700, 'q'); });
  EXPECT_EQ(cache.bytes(), 700u) << "the counters gave way";
  const SharedCatalogue small = cache.catalogue(
      8, [] { return three_packages(10); }, no_counts);
  EXPECT_LE(cache.bytes(), 1000u);
  EXPECT_GE(cache.bytes(), small->bytes());
}

// Requests that come while the catalogue is being built wait for it and share it rather
// than each reading and holding a catalogue of their own. The build lasts until every
// request has come.
TEST(ReplyCacheTest, RequestsDuringABuildShareItsCatalogue) {
  ReplyCache cache;
  std::atomic<int> builds{0};
  std::atomic<size_t> asked{0};
  std::vector<std::thread> requests;
  std::vector<SharedCatalogue> answers(8);
  bool all_came = false;
  for (size_t k = 0; k < answers.size(); ++k) {
    requests.emplace_back([&, k] {
      ++asked;
      answers[k] = cache.catalogue(
          3,
          [&] {
            if (++builds == 1)
              all_came = px::test::pump_until([&] { return asked == answers.size(); }, [] {});
            return three_packages(10);
          },
          no_counts);
    });
  }
  for (std::thread& request : requests) request.join();
  EXPECT_TRUE(all_came) << "the requests never all came";
  EXPECT_EQ(builds.load(), 1);
  for (const SharedCatalogue& answer : answers) EXPECT_EQ(answer, answers.front());
}

}  // namespace
}  // namespace pondrix::content::test
