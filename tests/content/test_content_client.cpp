// The content service client against a real HTTP server on the loopback interface.

#include "content/content_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/files.h"
#include "platform/nodes.h"
#include "tests/support/fault_server.h"
#include "tests/support/pump_until.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace pondrix {

// gtest finds this by argument-dependent lookup, so it must stand in the record's own namespace
// and not in the unnamed one below. With it a failed comparison prints the fields of each record.
void PrintTo(const PackageRecord& r, std::ostream* os) {
  *os << "{" << r.id << "," << r.name << "," << r.img << "," << r.like << "," << r.download << ","
      << r.active << "}";
}

namespace {

using px::test::FaultReply;
using Outcome = ArchiveFetch::Outcome;

class ContentClientTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, and each one here uses only those
  // declared above it, so that order must be kept. The service address ends in a slash because the
  // endpoint names are joined straight onto it. All three file roots share one temporary folder.
  ContentClientTest()
      : files_({dir_.path(), dir_.path(), dir_.path()}),
        nodes_(files_, metrics_),
        native_(nodes_),
        http_(dir_.str(), clock_),
        client_(http_, native_, server_.url("/svc/"), server_.url("/probe")) {}

  // Pumps like the frame loop until `done` holds; the bound only keeps a broken
  // client from hanging the suite.
  template <class Done>
  void pump_until(Done done) {
    // Each turn pumps the HTTP client and then moves the frame clock on by 33 ms, about one frame
    // at 30 a second. Answers that come over the network are handed over through this pumping, so
    // a test that merely waited would not see them.
    const bool answered = px::test::pump_until(done, [this] {
      http_.pump();
      clock_.advance_to(clock_.now_ms() + 33);
    });
    ASSERT_TRUE(answered) << "no answer arrived";
  }

  // Record has to be named by the caller, since nothing in the arguments lets it be deduced. The
  // caller's lambda receives the callback and passes it to the endpoint it wants to try.
  template <class Record, class Call>
  ServiceReply<Record> await_records(Call call) {
    std::optional<ServiceReply<Record>> reply;
    call([&](const ServiceReply<Record>& r) { reply = r; });
    pump_until([&] { return reply.has_value(); });
    // A failed ASSERT in pump_until returns from that helper alone, so this line is still reached
    // without an answer. The default reply then lets the test go on to its own checks instead of
    // reading an empty optional.
    return reply.value_or(ServiceReply<Record>{});
  }

  // The catalogue's records as they were handed on, and whether the reply failed.
  ServiceReply<PackageRecord> catalogue(const std::string& last_id = "") {
    // The catalogue comes through two callbacks, one for records and one for the end. Records are
    // appended, not assigned, because a reply may be handed on in several batches. The result has
    // the same shape as a whole reply, so tests can compare it in one step.
    ServiceReply<PackageRecord> reply;
    bool done = false;
    client_.get_block(
        last_id,
        [&](const std::vector<PackageRecord>& records) {
          reply.records.insert(reply.records.end(), records.begin(), records.end());
          return true;
        },
        [&](const CatalogueEnd& end) {
          reply.network_failure = end.network_failure;
          done = true;
        });
    pump_until([&] { return done; });
    return reply;
  }

  // With a question number the question's archive is fetched, and without one the package's index
  // archive.
  ArchiveFetch await_fetch(const std::string& name, std::optional<int> question = {}) {
    std::optional<ArchiveFetch> fetched;
    auto on_done = [&](const ArchiveFetch& f) { fetched = f; };
    if (question) {
      client_.fetch_question_archive(name, *question, on_done);
    } else {
      client_.fetch_index_archive(name, on_done);
    }
    pump_until([&] { return fetched.has_value(); });
    return fetched.value_or(ArchiveFetch{});
  }

  // The client is a parameter so that a test can also probe through one whose address does not
  // answer.
  std::optional<bool> await_probe(ContentClient& client) {
    std::optional<bool> online;
    client.probe([&](bool is_online) { online = is_online; });
    pump_until([&] { return online.has_value(); });
    return online;
  }

  // The targets include the query string and keep the order of the server's record, so one
  // comparison checks both the addresses and their sequence.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests())
      out.push_back(request.method + " " + request.target);
    return out;
  }

  px::test::TempDir dir_;
  px::test::FaultServer server_;
  px::FrameClock clock_;
  px::Files files_;
  px::test::FileMetrics metrics_;
  px::NodeFactory nodes_;
  px::Native native_;
  px::HttpClient http_;
  ContentClient client_;
};

TEST_F(ContentClientTest, EveryEndpointIsRequestedAtItsExactAddress) {
  server_.on("/svc/", FaultReply(200, "no data"));
  // The space, "&", "#" and "=" each have a meaning in an address or are not allowed there.
  // Unescaped, "&" would start another parameter and "#" would cut off the rest.
  const std::string awkward = "sea & sky #1=ok";
  // Each call is awaited before the next is made, which fixes the order of the requests in the
  // list below. An empty last id is still sent, as "id=" with nothing after it.
  catalogue("");
  catalogue("12");
  await_records<CounterRecord>([&](auto f) { client_.get_count_like_downloads(f); });
  std::optional<bool> liked;
  client_.update_likes(awkward, [&](bool delivered) { liked = delivered; });
  pump_until([&] { return liked.has_value(); });
  await_records<OpenQuestionRecord>([&](auto f) { client_.get_questions(f); });
  await_fetch(awkward);
  await_fetch("birds", 3);

  EXPECT_EQ(targets(),
            (std::vector<std::string>{
                "GET /svc/get_block.php?id=",
                "GET /svc/get_block.php?id=12",
                "GET /svc/get_count_like_downloads.php",
                "GET /svc/update_likes.php?block_nm=sea%20%26%20sky%20%231%3Dok",
                "GET /svc/get_questions.php?count=0",
                "GET /svc/sea%20%26%20sky%20%231%3Dok/sea%20%26%20sky%20%231%3Dok_index.zip",
                "GET /svc/birds/birds_pdx3.zip",
            }));
  for (const auto& request : server_.requests()) EXPECT_EQ(request.body, "");
  // A 404 still reached the service: the like counts.
  EXPECT_EQ(liked, true);
}

// The catalogue is read as it arrives: the records before the point where a reply stops
// being a JSON array of objects have been handed on by then.
TEST_F(ContentClientTest, OnlyAJsonArrayOfObjectsYieldsRecords) {
  // One complete record, from which the broken bodies are cut: its first 30 characters end just
  // after the key "img", in the middle of the object.
  const std::string full =
      R"({"id":"5","name":"birds","img":"aW1n","like":"3","download":"4","active":"1"})";
  struct Case {
    const char* what;
    std::string body;
    std::vector<PackageRecord> expected;
  };
  // The expected fields stand in the order id, name, img, like, download, active. Numbers turn
  // into text, so 12.0 reads "12" and 2.5 stays "2.5", while null, true and a missing key read as
  // empty text. A bad element ends the reading: the record before it is kept, and the valid one
  // after it is not handed on.
  const Case cases[] = {
      {"no data", "no data", {}},
      {"no data with more after it", "no data, sorry", {}},
      {"an empty array", "[]", {}},
      {"a JSON object", full, {}},
      {"an HTML page", "<html><body>Service unavailable</body></html>", {}},
      {"truncated JSON", "[" + full.substr(0, 30), {}},
      {"records in array order",
       "[" + full + R"(,{"id":"6","name":"fish","img":"","like":"0","download":"1","active":"0"}])",
       {{"5", "birds", "aW1n", "3", "4", "1"}, {"6", "fish", "", "0", "1", "0"}}},
      {"numbers for strings, whole ones without a fraction",
       R"([{"id":7,"name":"n","img":"","like":12.0,"download":2.5,"active":1}])",
       {{"7", "n", "", "12", "2.5", "1"}}},
      {"missing keys and other kinds read empty",
       R"([{"id":"8","name":null,"like":true,"extra":"x"}])",
       {{"8", "", "", "", "", ""}}},
      {"the reading ends at an element that is not an object",
       "[" + full + ",\"x\"," + full + "]",
       {{"5", "birds", "aW1n", "3", "4", "1"}}},
      {"the reading ends where the array breaks off",
       "[" + full + "," + full.substr(0, 30),
       {{"5", "birds", "aW1n", "3", "4", "1"}}},
      {"a first element that is not an object", "[\"x\"," + full + "]", {}},
      {"an array of arrays", "[[" + full + "]]", {}},
      {"a byte order mark and space before the array",
       "\xEF\xBB\xBF \n[" + full + "] \n",
       {{"5", "birds", "aW1n", "3", "4", "1"}}},
  };
  for (const Case& c : cases) {
    server_.on("/svc/get_block.php", FaultReply(200, c.body));
    const auto reply = catalogue();
    // A body that can't be read is not a network failure, because the service did answer. The
    // caller sees a normal end with few or no records.
    EXPECT_FALSE(reply.network_failure) << c.what;
    EXPECT_EQ(reply.records, c.expected) << c.what;
  }
}

TEST_F(ContentClientTest, RepliesAreReadByTheirBodyWhateverTheStatus) {
  // The 500 is deliberate: a readable body counts even under an error status. The like count is
  // sent as a number and the others as strings, yet all of them must arrive as text.
  server_.on("/svc/get_count_like_downloads.php",
             FaultReply(500, R"([{"id_name":"birds","like":9,"download":"10","count":"3"}])"));
  const auto counters =
      await_records<CounterRecord>([&](auto f) { client_.get_count_like_downloads(f); });
  ASSERT_EQ(counters.records.size(), 1u);
  const CounterRecord& c = counters.records[0];
  EXPECT_EQ(c.id_name + " " + c.like + " " + c.download + " " + c.count, "birds 9 10 3");

  server_.on("/svc/get_questions.php",
             FaultReply(200, R"([{"id":1,"question":"Why is snow white?","status":"Active"}])"));
  const auto open = await_records<OpenQuestionRecord>([&](auto f) { client_.get_questions(f); });
  ASSERT_EQ(open.records.size(), 1u);
  const OpenQuestionRecord& q = open.records[0];
  EXPECT_EQ(q.id + " " + q.question + " " + q.status, "1 Why is snow white? Active");
}

// The small replies are read whole: any fault anywhere in one makes it unreadable.
TEST_F(ContentClientTest, ACountersReplyIsReadOnlyWhenItIsAnArrayOfObjectsToItsEnd) {
  const std::string record = R"({"id_name":"birds","like":9,"download":"10","count":"3"})";
  struct Case {
    const char* what;
    std::string body;
    size_t records;
  };
  // The second case expects 0 and not 1: the catalogue would have kept the good record before the
  // 7, but here one bad element discards the whole reply.
  const Case cases[] = {
      {"an array of objects", "[" + record + "," + record + "]", 2},
      {"an element that is not an object", "[" + record + ",7]", 0},
      {"something after the array", "[" + record + "] and more", 0},
      {"an array cut short", "[" + record + ",", 0},
      {"no data", "no data", 0},
  };
  for (const Case& c : cases) {
    server_.on("/svc/get_count_like_downloads.php", FaultReply(200, c.body));
    const auto counters =
        await_records<CounterRecord>([&](auto f) { client_.get_count_like_downloads(f); });
    EXPECT_FALSE(counters.network_failure) << c.what;
    EXPECT_EQ(counters.records.size(), c.records) << c.what;
  }
}

TEST_F(ContentClientTest, AnyAnswerToTheProbeIsOnlineAndNoAnswerIsOffline) {
  server_.on("/probe", FaultReply(500, "server error"));
  EXPECT_EQ(await_probe(client_), true);

  // Nothing listens on this port, so the connection fails and no HTTP answer comes back. This
  // differs from the 500 above, which still proves that the network works.
  const std::string closed = "http://127.0.0.1:" + std::to_string(px::test::closed_port()) + "/";
  // The second client shares http_ with the fixture's own, so the same pump_until drives its
  // requests as well.
  ContentClient unreachable(http_, native_, closed, closed);
  EXPECT_EQ(await_probe(unreachable), false);
  std::optional<CatalogueEnd> end;
  unreachable.get_block(
      "", [](const std::vector<PackageRecord>&) { return true; },
      [&](const CatalogueEnd& e) { end = e; });
  pump_until([&] { return end.has_value(); });
  EXPECT_TRUE(end->network_failure);
  std::optional<ArchiveFetch> fetched;
  unreachable.fetch_index_archive("birds", [&](const ArchiveFetch& f) { fetched = f; });
  pump_until([&] { return fetched.has_value(); });
  EXPECT_EQ(fetched->outcome, Outcome::network_failure);
}

TEST_F(ContentClientTest, ArchiveFetchSucceedsBelowStatus400) {
  server_.on("/svc/birds/birds_index.zip", FaultReply(200, "zip bytes"));
  // A 304 carries no body but lies below 400, so it counts as a success just as the 200 does.
  server_.on("/svc/birds/birds_pdx1.zip", FaultReply(304));
  server_.on("/svc/birds/birds_pdx2.zip", FaultReply(404, "not here"));

  std::optional<ArchiveFetch> fetched;
  int events_before_end = 0;
  uint64_t last_bytes = 0, last_total = 0;
  client_.fetch_index_archive(
      "birds", [&](const ArchiveFetch& f) { fetched = f; },
      [&](uint64_t bytes, uint64_t total) {
        // The comparison adds 1 while the final answer is still outstanding, so progress reported
        // after the end would not count towards the one call required below.
        events_before_end += !fetched;
        last_bytes = bytes;
        last_total = total;
      });
  pump_until([&] { return fetched.has_value(); });
  const ArchiveFetch index = fetched.value_or(ArchiveFetch{});
  ASSERT_EQ(index.outcome, Outcome::ok);
  EXPECT_GE(events_before_end, 1);
  // The body "zip bytes" is 9 bytes long, which bounds the progress count. The total may be 0, for
  // a reply whose length was not known.
  EXPECT_LE(last_bytes, 9u);
  EXPECT_TRUE(last_total == 0 || last_total == 9) << "the declared length, when it came";
  // The download lands in the folder given to http_, under the archive's own file name.
  EXPECT_EQ(std::filesystem::path(index.file), dir_.path() / "birds_index.zip");
  std::ifstream in(index.file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "zip bytes");

  EXPECT_EQ(await_fetch("birds", 1).outcome, Outcome::ok);
  EXPECT_EQ(await_fetch("birds", 2).outcome, Outcome::failed_status);
  // The limit is checked on both sides without the server: 399 still passes and 400 is the first
  // status to fail.
  EXPECT_EQ(archive_outcome(399), Outcome::ok);
  EXPECT_EQ(archive_outcome(400), Outcome::failed_status);
  EXPECT_EQ(archive_outcome(503), Outcome::failed_status);
}

TEST_F(ContentClientTest, UnsafeNameFailsTheFetchWithoutARequest) {
  std::optional<ArchiveFetch> fetched;
  client_.fetch_index_archive("../x", [&](const ArchiveFetch& f) { fetched = f; });
  // Nothing is pumped before this check, so the callback must already have run inside the fetch
  // call. Callers have to be ready for an answer that comes before the call returns.
  ASSERT_TRUE(fetched.has_value());
  // A refused name is reported as a failed status and not as a network failure, so it does not
  // look like being offline.
  EXPECT_EQ(fetched->outcome, Outcome::failed_status);
  client_.fetch_question_archive("a/b", 1, [&](const ArchiveFetch& f) { fetched = f; });
  EXPECT_EQ(fetched->outcome, Outcome::failed_status);
  // The count of zero shows that both names were turned down before anything was sent.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(ContentClientTest, OfflineAlertIsThePondrixAlertWithOneButton) {
  bool dismissed = false;
  client_.show_offline_alert([&] { dismissed = true; });
  const px::Alert* alert = native_.open_alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "Pondrix");
  EXPECT_EQ(alert->message, "No internet connection found");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(dismissed);
  // Buttons are counted from 1, so this presses the single "OK". The callback runs on the press
  // and not when the alert is shown, as the check just before it makes sure.
  EXPECT_TRUE(native_.press_alert_button(1));
  EXPECT_TRUE(dismissed);
}

}  // namespace
}  // namespace pondrix
