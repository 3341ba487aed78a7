// What every content store backend must do, written once and run against each: the
// counters under concurrency, the version rule the reply cache relies on, and
// publication's atomicity. A second store opened on the same location stands for
// another service process.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "service/store/store_factory.h"
#include "service/store/store_snapshot.h"
#include "tests/service/postgres_cluster.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

class StoreContractTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  StoreContractTest() {
    if (GetParam() == StoreKind::kSqlite) {
      location_ = {StoreKind::kSqlite, (folder_ / "content.sqlite").string()};
    } else {
      location_ = {StoreKind::kPostgres, PostgresCluster::shared().new_database()};
    }
    store_ = open_store(location_);
  }

  std::unique_ptr<ContentStore> open_another() { return open_store(location_); }

  int64_t publish(ContentStore& store, const std::string& name, bool active = true) {
    return store.publish_package({name, "iVBORw0KGgo=", active, 3}, [] {});
  }

  CounterRecord counter_of(const std::string& name) {
    for (const CounterRecord& counter : store_->counters()) {
      if (counter.name == name) return counter;
    }
    throw std::runtime_error("no package " + name);
  }

  px::test::TempDir folder_;
  StoreLocation location_;
  std::unique_ptr<ContentStore> store_;
};

std::vector<std::string> names_of(const std::vector<PackageRecord>& packages) {
  std::vector<std::string> names;
  for (const PackageRecord& package : packages) names.push_back(package.name);
  return names;
}

// Two processes, four threads each, likes and downloads at once: every increment is
// answered counted and is there afterwards, none lost to a race between group commits.
TEST_P(StoreContractTest, CountsFromTwoProcessesUnderConcurrencyAreExact) {
  constexpr int kThreads = 4;
  constexpr int kEach = 60;
  publish(*store_, "sea");
  publish(*store_, "sky");
  const std::unique_ptr<ContentStore> other = open_another();
  std::atomic<int> not_counted{0};
  std::vector<std::thread> threads;
  for (ContentStore* store : {store_.get(), other.get()}) {
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, store, t] {
        for (int i = 0; i < kEach; ++i) {
          const bool counted =
              (i + t) % 2 == 0 ? store->add_like("sea") : store->add_download("sea");
          if (!counted) ++not_counted;
        }
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(not_counted.load(), 0);
  const CounterRecord sea = counter_of("sea");
  EXPECT_EQ(sea.likes + sea.downloads, 2 * kThreads * kEach);
  EXPECT_EQ(sea.likes, kThreads * kEach);
  EXPECT_EQ(counter_of("sky").likes, 0);
}

// Many group commits from two processes, on two packages beside one never counted:
// every read of the counts, in either process, gives the same exact sums and lists
// each package once, however the backend spreads a package's counts over its rows.
TEST_P(StoreContractTest, CountsFromTwoProcessesReadTheSameInEveryRead) {
  constexpr int kThreads = 3;
  constexpr int kEach = 80;
  publish(*store_, "sea");
  publish(*store_, "sky");
  publish(*store_, "sun");
  const std::unique_ptr<ContentStore> other = open_another();
  std::vector<std::thread> threads;
  for (ContentStore* store : {store_.get(), other.get()}) {
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([store, t] {
        for (int i = 0; i < kEach; ++i) {
          const char* name = (i + t) % 4 == 0 ? "sky" : "sea";
          ASSERT_TRUE(i % 3 == 0 ? store->add_download(name) : store->add_like(name));
        }
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
  // What the threads sent, both processes alike, in the order of publication.
  std::vector<CounterRecord> expected = {{"sea", 0, 0}, {"sky", 0, 0}, {"sun", 0, 0}};
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      CounterRecord& sent = expected[(i + t) % 4 == 0 ? 1 : 0];
      (i % 3 == 0 ? sent.downloads : sent.likes) += 2;
    }
  }
  const auto check = [&](const std::vector<CounterRecord>& read, const char* what) {
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(read[i].name, expected[i].name) << what;
      EXPECT_EQ(read[i].likes, expected[i].likes) << what << ' ' << expected[i].name;
      EXPECT_EQ(read[i].downloads, expected[i].downloads) << what << ' ' << expected[i].name;
    }
  };
  const auto counts_of = [](const std::vector<PackageRecord>& packages) {
    std::vector<CounterRecord> counts;
    for (const PackageRecord& p : packages) counts.push_back({p.name, p.likes, p.downloads});
    return counts;
  };
  for (ContentStore* store : {store_.get(), other.get()}) {
    check(store->counters(), "counters");
    check(counts_of(store->all_packages()), "all packages");
    check(counts_of(store->active_packages_after(std::nullopt)), "catalogue");
    check(counts_of(store->snapshot().packages), "snapshot");
  }
}

TEST_P(StoreContractTest, CountForAnUnknownNameChangesNothing) {
  publish(*store_, "sea");
  EXPECT_FALSE(store_->add_like("nowhere"));
  EXPECT_FALSE(store_->add_download("Sea"));
  EXPECT_EQ(counter_of("sea").likes, 0);
  EXPECT_EQ(counter_of("sea").downloads, 0);
}

// Counts handed in together, so that they share group commits: each name is counted
// or refused on its own, whatever else is in its group, and a name the store must
// quote (quotes, a backslash, a comma, braces) is still exactly one name.
TEST_P(StoreContractTest, EachCountOfAGroupIsAnsweredForItsOwnName) {
  const std::string odd = "odd \"quoted\" \\ name, {x}";
  publish(*store_, "sea");
  publish(*store_, odd);
  const std::vector<std::pair<std::string, CountResult>> counts = {
      {"sea", CountResult::kCounted},
      {odd, CountResult::kCounted},
      {"nowhere", CountResult::kNoSuchPackage},
      {"sea", CountResult::kCounted},
      {"odd \"quoted\"", CountResult::kNoSuchPackage},
      {odd, CountResult::kCounted},
      {"sea", CountResult::kCounted},
      {"", CountResult::kNoSuchPackage}};
  std::vector<std::promise<CountResult>> answers(counts.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    store_->count(Counter::kLikes, counts[i].first,
                  [&answer = answers[i]](CountResult result) { answer.set_value(result); });
  }
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(answers[i].get_future().get(), counts[i].second) << "count " << i;
  }
  EXPECT_EQ(counter_of("sea").likes, 3);
  EXPECT_EQ(counter_of(odd).likes, 2);
}

struct VisibleChange {
  const char* name;
  void (*change)(ContentStore&);
};

// Each write a read can see, in an order every step of which changes something,
// starting from a store that holds the package "sea".
const VisibleChange kVisibleChanges[] = {
    {"hide", [](ContentStore& s) { ASSERT_TRUE(s.set_active("sea", false)); }},
    {"list", [](ContentStore& s) { ASSERT_TRUE(s.set_active("sea", true)); }},
    {"publish",
     [](ContentStore& s) {
       s.publish_package({"sky", "iVBORw0KGgo=", true, 1}, [] {});
     }},
    {"question", [](ContentStore& s) { s.add_open_question("Why is the sea salty?", "Active"); }},
    {"unpublish", [](ContentStore& s) { ASSERT_TRUE(s.unpublish("sky")); }},
    {"update",
     [](ContentStore& s) {
       s.update_package({"sea", "R0lGODlh", true, 4, 9}, [](int64_t) {});
     }},
};

// Every write a read can see, counts apart, moves the version on as another process
// sees it, so that process's cached replies are rebuilt.
TEST_P(StoreContractTest, VersionMovesOnForAnotherProcessWithEveryVisibleChange) {
  publish(*store_, "sea");
  const std::unique_ptr<ContentStore> observer = open_another();
  for (const VisibleChange& change : kVisibleChanges) {
    const uint64_t before = observer->version();
    change.change(*store_);
    EXPECT_NE(observer->version(), before) << change.name;
  }
}

// The version a serve process tags its cached replies with, which a backend may keep
// between requests: another process's change shows in it within a bound far beyond
// the moment a notification takes, this process's own at once.
TEST_P(StoreContractTest, RecentVersionFollowsEveryVisibleChange) {
  publish(*store_, "sea");
  const std::unique_ptr<ContentStore> observer = open_another();
  for (const VisibleChange& change : kVisibleChanges) {
    const uint64_t seen = observer->recent_version();
    const uint64_t own = store_->recent_version();
    change.change(*store_);
    EXPECT_NE(store_->recent_version(), own) << change.name;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (observer->recent_version() == seen && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(observer->recent_version(), seen) << change.name;
    EXPECT_EQ(observer->recent_version(), observer->version()) << change.name;
  }
}

// The version is what lets a process keep its replies: with no change it stays put,
// and neither a push registration, which no read returns, nor a like or download,
// whose replies read the counts again on their own, throws them away.
TEST_P(StoreContractTest, VersionStaysWithoutAVisibleChangeAndForCounts) {
  publish(*store_, "sea");
  const std::unique_ptr<ContentStore> observer = open_another();
  const uint64_t before = observer->version();
  store_->all_packages();
  EXPECT_FALSE(store_->add_like("nowhere"));
  ASSERT_TRUE(store_->save_registration({"app", "token", "en", "hw-1", 3600, 3}));
  ASSERT_TRUE(store_->add_like("sea"));
  ASSERT_TRUE(store_->add_download("sea"));
  store_->tally_download("sea");
  ASSERT_TRUE(store_->flush_downloads());
  EXPECT_EQ(counter_of("sea").downloads, 2);
  EXPECT_EQ(observer->version(), before);
  EXPECT_EQ(store_->version(), before);
}

// Downloads tallied by two processes, four threads each, are all in the store once one
// process has flushed and the other has closed, and none is written twice.
TEST_P(StoreContractTest, TalliedDownloadsAreAllWrittenByAFlushAndAtClose) {
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  publish(*store_, "sea");
  publish(*store_, "sky");
  std::unique_ptr<ContentStore> other = open_another();
  std::vector<std::thread> threads;
  for (ContentStore* store : {store_.get(), other.get()}) {
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([store, t] {
        for (int i = 0; i < kEach; ++i) store->tally_download((i + t) % 4 == 0 ? "sky" : "sea");
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(store_->flush_downloads());
  other.reset();
  EXPECT_EQ(counter_of("sea").downloads + counter_of("sky").downloads, 2 * kThreads * kEach);
  EXPECT_EQ(counter_of("sky").downloads, 2 * kThreads * kEach / 4);
  EXPECT_EQ(counter_of("sea").likes, 0);
  EXPECT_TRUE(store_->flush_downloads()) << "nothing left to write";
  EXPECT_EQ(counter_of("sea").downloads + counter_of("sky").downloads, 2 * kThreads * kEach);
}

// Without a flush or a close the writer writes the tally within its window; the wait
// here is a bound far beyond it.
TEST_P(StoreContractTest, TalliedDownloadsAreWrittenWithinTheWindow) {
  publish(*store_, "sea");
  const std::unique_ptr<ContentStore> observer = open_another();
  for (int i = 0; i < 3; ++i) store_->tally_download("sea");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int64_t seen = 0;
  while (seen < 3 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = observer->counters().front().downloads;
  }
  EXPECT_EQ(seen, 3);
}

// A publication whose files cannot be placed leaves no row, and while the files are
// being placed no other process sees the row: an archive is never listed before it is
// there, nor a row kept without it.
TEST_P(StoreContractTest, PublicationIsAllOrNothing) {
  const std::unique_ptr<ContentStore> other = open_another();
  std::vector<std::string> seen_while_placing;
  EXPECT_THROW(store_->publish_package({"sea", "iVBORw0KGgo=", true, 2},
                                       [&] {
                                         seen_while_placing = names_of(other->all_packages());
                                         throw std::runtime_error("disk full");
                                       }),
               std::runtime_error);
  EXPECT_TRUE(seen_while_placing.empty());
  EXPECT_TRUE(other->all_packages().empty());
  EXPECT_FALSE(other->name_taken_by("sea"));

  const int64_t id = store_->publish_package({"sea", "iVBORw0KGgo=", true, 2}, [&] {
    seen_while_placing = names_of(other->all_packages());
  });
  EXPECT_TRUE(seen_while_placing.empty()) << "the row was seen before its commit";
  EXPECT_EQ(names_of(other->all_packages()), std::vector<std::string>{"sea"});
  EXPECT_EQ(id, 3) << "ids 1 and 2 are the app's own";
}

// An update is a new row for the same package: a new picture, questions and version,
// the same id, counts and listing, as another process reads it; an unpublished package
// comes back. The version only ever goes up, whatever the publisher's clock says.
TEST_P(StoreContractTest, UpdateReplacesTheRowAndKeepsIdCountsAndListing) {
  const int64_t sea = store_->publish_package({"sea", "iVBORw0KGgo=", true, 3, 100}, [] {});
  const int64_t sky = store_->publish_package({"sky", "iVBORw0KGgo=", true, 1, 100}, [] {});
  ASSERT_TRUE(store_->add_like("sea"));
  ASSERT_TRUE(store_->add_like("sea"));
  ASSERT_TRUE(store_->add_download("sea"));
  ASSERT_TRUE(store_->set_active("sea", false));
  ASSERT_TRUE(store_->unpublish("sky"));
  const std::unique_ptr<ContentStore> other = open_another();

  std::vector<int64_t> placed;
  EXPECT_EQ(store_->update_package({"sea", "R0lGODlh", true, 5, 250},
                                   [&](int64_t version) { placed.push_back(version); }),
            sea);
  EXPECT_EQ(store_->update_package({"sky", "R0lGODlh", false, 2, 90},
                                   [&](int64_t version) { placed.push_back(version); }),
            sky);
  EXPECT_EQ(placed, (std::vector<int64_t>{250, 101})) << "sky's clock was behind its version";

  const std::vector<PackageRecord> all = other->all_packages();
  ASSERT_EQ(names_of(all), (std::vector<std::string>{"sea", "sky"}));
  EXPECT_EQ(all[0].id, sea);
  EXPECT_EQ(all[0].img_base64, "R0lGODlh");
  EXPECT_EQ(all[0].questions, 5);
  EXPECT_EQ(all[0].version, 250);
  EXPECT_EQ(all[0].likes, 2);
  EXPECT_EQ(all[0].downloads, 1);
  EXPECT_FALSE(all[0].active) << "hidden stays hidden";
  EXPECT_FALSE(all[1].unpublished) << "an unpublished package is listed again";
  EXPECT_TRUE(all[1].active) << "listed as it was before it was unpublished";
  EXPECT_EQ(all[1].version, 101);
  const std::vector<CounterRecord> counters = other->counters();
  ASSERT_EQ(counters.size(), 2u);
  EXPECT_EQ(counters[0].version, 250);
  EXPECT_EQ(counters[1].version, 101);
  EXPECT_EQ(names_of(other->active_packages_after(std::nullopt)), std::vector<std::string>{"sky"});
  EXPECT_EQ(other->snapshot().packages[0].version, 250) << "a copy keeps the version";
}

// An update whose files cannot be placed leaves the published row whole, and while they
// are placed no other process sees the new row; a name that is not published exactly
// (unknown, or another case of a published one) is refused and changes nothing.
TEST_P(StoreContractTest, UpdateIsAllOrNothingAndOnlyOfAPublishedName) {
  store_->publish_package({"sea", "iVBORw0KGgo=", true, 3, 100}, [] {});
  const std::unique_ptr<ContentStore> other = open_another();
  int seen_while_placing = 0;
  EXPECT_THROW(store_->update_package({"sea", "R0lGODlh", true, 5, 200},
                                      [&](int64_t) {
                                        seen_while_placing = other->all_packages()[0].questions;
                                        throw std::runtime_error("disk full");
                                      }),
               std::runtime_error);
  EXPECT_EQ(seen_while_placing, 3);
  for (const char* name : {"Sea", "ocean"}) {
    EXPECT_THROW(store_->update_package({name, "R0lGODlh", true, 5, 300}, [](int64_t) {}),
                 StoreError)
        << name;
  }
  const PackageRecord sea = other->all_packages().at(0);
  EXPECT_EQ(sea.img_base64, "iVBORw0KGgo=");
  EXPECT_EQ(sea.questions, 3);
  EXPECT_EQ(sea.version, 100);
  EXPECT_EQ(other->all_packages().size(), 1u);
}

TEST_P(StoreContractTest, NamesAreTakenWithoutRegardToCase) {
  publish(*store_, "Sea");
  EXPECT_EQ(store_->name_taken_by("sea"), "Sea");
  EXPECT_EQ(store_->name_taken_by("Sea"), "Sea");
  EXPECT_FALSE(store_->name_taken_by("Sky"));
  EXPECT_THROW(publish(*store_, "SEA"), StoreError);
  EXPECT_EQ(store_->all_packages().size(), 1u);
}

TEST_P(StoreContractTest, ListingHoldsActivePackagesByIdAfterTheOneGiven) {
  const int64_t sea = publish(*store_, "sea");
  publish(*store_, "sky");
  publish(*store_, "sun", false);
  publish(*store_, "moon");
  ASSERT_TRUE(store_->set_active("sky", false));
  EXPECT_FALSE(store_->set_active("star", true));
  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of(store_->active_packages_after(std::nullopt)), (Names{"sea", "moon"}));
  EXPECT_EQ(names_of(store_->active_packages_after(sea)), (Names{"moon"}));
  EXPECT_EQ(names_of(store_->all_packages()), (Names{"sea", "sky", "sun", "moon"}));
  const PackageRecord first = store_->all_packages().front();
  EXPECT_EQ(first.img_base64, "iVBORw0KGgo=");
  EXPECT_EQ(first.questions, 3);
}

// An unpublished package is listed nowhere, by this process or another, for good; its
// row, and so its name and its archives, stay for the devices that installed it.
TEST_P(StoreContractTest, UnpublishedPackageIsListedNowhereAndKeepsItsName) {
  publish(*store_, "sea");
  publish(*store_, "sky", false);
  publish(*store_, "sun");
  const std::unique_ptr<ContentStore> other = open_another();
  ASSERT_TRUE(store_->unpublish("sea"));
  ASSERT_TRUE(store_->unpublish("sky"));
  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of(other->active_packages_after(std::nullopt)), Names{"sun"});
  std::vector<std::string> counted;
  for (const CounterRecord& counter : other->counters()) counted.push_back(counter.name);
  EXPECT_EQ(counted, Names{"sun"});
  const std::vector<PackageRecord> all = other->all_packages();
  EXPECT_EQ(names_of(all), (Names{"sea", "sky", "sun"}));
  EXPECT_TRUE(all[0].unpublished);
  EXPECT_FALSE(all[2].unpublished);
  EXPECT_EQ(other->name_taken_by("SEA"), "sea") << "its archives are still served by name";
  EXPECT_EQ(other->package_names(), (Names{"sea", "sky", "sun"})) << "whose archives are served";
  EXPECT_THROW(publish(*other, "sea"), StoreError);

  EXPECT_FALSE(store_->unpublish("sea")) << "already unpublished";
  EXPECT_FALSE(store_->unpublish("nowhere"));
  EXPECT_FALSE(store_->unpublish("Sun")) << "names are exact here, as for set_active";
  EXPECT_FALSE(store_->set_active("sea", true)) << "only an update brings it back";
  EXPECT_EQ(names_of(other->active_packages_after(std::nullopt)), Names{"sun"});
  EXPECT_TRUE(other->snapshot().packages[0].unpublished) << "a copy keeps the mark";
}

TEST_P(StoreContractTest, OpenQuestionsComeBackInTheOrderAdded) {
  const int64_t first = store_->add_open_question("Why do cats purr?", "Active");
  const int64_t second = store_->add_open_question("Wie weit ist der Mond? \xC3\xBC", "Closed");
  EXPECT_LT(first, second);
  const std::vector<OpenQuestion> questions = open_another()->open_questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].question, "Why do cats purr?");
  EXPECT_EQ(questions[1].question, "Wie weit ist der Mond? \xC3\xBC");
  EXPECT_EQ(questions[1].status, "Closed");
}

// The hold the interrupted-publication recovery runs under keeps out publications of
// every process until it ends: one tried meanwhile waits out its lock wait and is
// refused busy, leaving no row; once the hold ends it goes through.
TEST_P(StoreContractTest, PublicationsWaitWhileTheyAreHeld) {
  publish(*store_, "sea");
  const std::unique_ptr<ContentStore> other = open_store(location_, {.busy_timeout_ms = 100});
  PublishedVersions held_names;
  std::vector<std::string> seen_at_end_of_hold;
  store_->while_publications_held([&](const PublishedVersions& names) {
    held_names = names;
    EXPECT_THROW(publish(*other, "sky"), StoreBusy);
    seen_at_end_of_hold = names_of(other->all_packages());
  });
  EXPECT_EQ(held_names, (PublishedVersions{{"sea", 0}}));
  EXPECT_EQ(seen_at_end_of_hold, std::vector<std::string>{"sea"});
  EXPECT_GT(publish(*other, "sky"), 3);
  EXPECT_EQ(names_of(store_->all_packages()), (std::vector<std::string>{"sea", "sky"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreContractTest,
                         ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& backend) {
                           return std::string(backend.param == StoreKind::kSqlite ? "sqlite"
                                                                                  : "postgresql");
                         });

}  // namespace
}  // namespace pondrix::content::test
