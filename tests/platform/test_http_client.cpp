/*
 * Runs HttpClient against a scripted local server and checks replies, download events, the request
 * log and the files left on disk. A test scripts the server by path, starts a request, then pumps
 * the client until the callback has stored a reply or an ended event. Tests that need other limits
 * swap in a new client, while the server, the directory and the clock stay for the whole test, so
 * the server's request list and count run on across clients.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "tests/support/fault_server.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using test::FaultReply;
using test::FaultServer;

// Binary mode keeps line endings as they are, so the result can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string patterned_bytes(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 1 is 7,
  // and byte 256 is (1792 + 1) & 0xff = 1 instead of 0 again. A block that is lost, repeated or
  // swapped therefore shows up in a comparison.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return s;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { make_client({}); }
  // Ends the client while the server, the directory and the clock still exist.
  void TearDown() override { client_.reset(); }

  void make_client(HttpLimits limits) {
    // The new client is built before the assignment destroys the old one, so for a moment both
    // exist on the same directory. The tests call this only between finished requests.
    client_ = std::make_unique<HttpClient>(temp_.string(), clock_, limits);
  }

  // Pumps like the frame loop until `done` holds or a generous real-time bound passes.
  template <typename Done>
  bool pump_until(Done done) {
    // One step is one frame: deliver what is ready, count the pump, then move the frame clock on
    // by 33 ms. That clock counts frames, not real time, which is why the limit on waiting is kept
    // elsewhere.
    return test::pump_until(done, [this] {
      client_->pump();
      ++pumps_;
      clock_.advance_to(clock_.now_ms() + 33);
    });
  }

  HttpReply get(const std::string& target) {
    // The optional tells "not answered yet" from a reply that is an error.
    std::optional<HttpReply> reply;
    client_->get(server_.url(target), [&](const HttpReply& r) { reply = r; });
    EXPECT_TRUE(pump_until([&] { return reply.has_value(); }));
    // On a timeout the expectation above has already failed; an empty reply lets the calling test
    // go on to its own checks.
    return reply.value_or(HttpReply{});
  }

  // Takes a whole URL, not a path on the server, so that a test can also aim at a closed port. The
  // events come back in the order heard, and the list is empty if none came in time.
  std::vector<DownloadEvent> download(const std::string& url, const std::string& name) {
    std::vector<DownloadEvent> events;
    client_->download(url, name, [&](const DownloadEvent& e) { events.push_back(e); });
    EXPECT_TRUE(
        pump_until([&] { return !events.empty() && events.back().phase == DownloadPhase::ended; }));
    // By the time the end is heard, the transfer must no longer count as in flight.
    EXPECT_EQ(client_->in_flight(), 0u);
    return events;
  }

  // Looks for both names a download may use: its final name, and that name with ".part" while the
  // bytes arrive.
  bool no_file_under(const std::string& name) const {
    return !fs::exists(temp_ / name) && !fs::exists(temp_ / (name + ".part"));
  }

  FaultServer server_;
  test::TempDir dir_;
  // Refers into dir_, so dir_ has to be declared before it.
  const fs::path& temp_ = dir_.path();
  // Starts above zero, so a log entry whose time was left at 0 cannot match by chance.
  FrameClock clock_{1000};
  size_t pumps_ = 0;
  // Declared last, so it is destroyed first, before the members it works with.
  std::unique_ptr<HttpClient> client_;
};

// is_error means that no usable answer came. A 304 or a 404 is an answer, so callers have to look
// at status as well.
TEST_F(HttpClientTest, EveryHttpStatusIsAnAnswerWithItsBody) {
  struct Case {
    int status;
    std::string body;
  };
  for (const Case& c : {Case{200, "[{\"id\":\"1\"}]"}, Case{304, ""}, Case{404, "missing"}}) {
    SCOPED_TRACE(c.status);
    const std::string target = "/s" + std::to_string(c.status) + ".php?count=0";
    server_.on(target, {c.status, c.body});
    // Read before get(), whose pumps move the clock on: the log must carry the time of asking, not
    // of the answer.
    const int64_t asked_at = clock_.now_ms();
    const HttpReply reply = get(target);
    EXPECT_FALSE(reply.is_error) << reply.error;
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
    // Taking the log also empties it, so each round with the same client finds just one entry.
    const auto log = client_->take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].t, asked_at);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].url, server_.url(target));
  }
  EXPECT_EQ(server_.request_count(), 3u);
}

TEST_F(HttpClientTest, NoAnswerIsAnError) {
  std::optional<HttpReply> refused;
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/";
  client_->get(closed, [&](const HttpReply& r) { refused = r; });
  ASSERT_TRUE(pump_until([&] { return refused.has_value(); }));
  EXPECT_TRUE(refused->is_error);
  EXPECT_FALSE(refused->error.empty());

  // The connection breaks partway through the 10000 bytes. The part that did arrive must not be
  // passed on as a body.
  server_.on("/half", FaultReply(200, patterned_bytes(10000)).cut_off());
  const HttpReply cut = get("/half");
  EXPECT_TRUE(cut.is_error);
  EXPECT_TRUE(cut.body.empty());
}

TEST_F(HttpClientTest, ReplyOverTheBodyBoundIsAnError) {
  HttpLimits limits;
  limits.max_body_bytes = 1000;
  make_client(limits);
  // One reply declares its length, the other streams without one and is stopped as
  // the bytes arrive.
  server_.on("/declared", FaultReply(200, std::string(5000, 'a')));
  server_.on("/streamed", FaultReply(200, "y").never_ending());
  server_.on("/fits", FaultReply(200, std::string(1000, 'b')));
  EXPECT_TRUE(get("/declared").is_error);
  // The sixth byte already passes a bound of 5, so the test need not wait for an endless reply to
  // reach 1000.
  limits.max_body_bytes = 5;
  make_client(limits);
  EXPECT_TRUE(get("/streamed").is_error);
  limits.max_body_bytes = 1000;
  make_client(limits);
  // Exactly 1000 bytes under a bound of 1000: the bound itself is still allowed.
  const HttpReply fits = get("/fits");
  EXPECT_FALSE(fits.is_error) << fits.error;
  EXPECT_EQ(fits.body.size(), 1000u);
}

TEST_F(HttpClientTest, PostDeliversHeadersAndBodyExactly) {
  // The explicit length keeps the zero byte between a and b, where a bare literal would end. The
  // 29 also takes in the literal's closing zero, so a second zero byte stands just before "tail".
  // Both must reach the server.
  const std::string body = std::string("{\"request\":{\"hwid\":\"a\0b\"}}\r\n", 29) + "tail";
  // Scripted without a query, yet it answers the request for "/registerDevice?x=1" below.
  server_.on("/registerDevice", FaultReply(201, "ok"));
  std::optional<HttpReply> reply;
  client_->post(server_.url("/registerDevice?x=1"), body,
                {{"Content-Type", "application/json"}, {"X-Device-Token", "tok-123"}},
                [&](const HttpReply& r) { reply = r; });
  ASSERT_TRUE(pump_until([&] { return reply.has_value(); }));
  EXPECT_FALSE(reply->is_error) << reply->error;
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, "ok");

  const auto received = server_.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/registerDevice?x=1");
  EXPECT_EQ(received[0].body, body);
  // Sent as "Content-Type" and looked up in lower case: the name matches whatever its case.
  EXPECT_EQ(received[0].header("content-type"), "application/json");
  EXPECT_EQ(received[0].header("X-Device-Token"), "tok-123");

  const auto log = client_->take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
}

// A line break inside a value would begin a new header line in the request. The refusal still
// arrives through the callback, like other failures, so a caller has a single path to handle.
TEST_F(HttpClientTest, HeaderWithLineBreakIsRefusedWithoutARequest) {
  std::optional<HttpReply> reply;
  client_->get(server_.url("/x"), [&](const HttpReply& r) { reply = r; },
               {{"X-Token", "a\r\nX-Injected: 1"}});
  ASSERT_TRUE(pump_until([&] { return reply.has_value(); }));
  EXPECT_TRUE(reply->is_error);
  EXPECT_EQ(server_.request_count(), 0u);
}

// gzip of "[{"id":"1"}]", and of 5000 times "a" in 41 bytes.
const std::string kGzipRecord(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x8b\xae\x56\xca\x4c\x51\xb2\x52\x32\x54\xaa\x8d"
    "\x05\x00\x2b\xf0\x21\xbe\x0c\x00\x00\x00",
    32);
// The length is given because the data holds zero bytes, at which a string made from the bare
// literal would stop.
const std::string kGzipOf5000Bytes(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\xac\xeb\x5f"
    "\xc2\x14\x7e\x40\x01\x00\x00\x00\x00\x6f\x03\x76\x59\xf4\x4c\x88\x13\x00\x00",
    41);

// A server that compresses only for a client that asks for it, as the content service.
FaultReply compressed_if_asked(const test::ReceivedRequest& request, const std::string& gzip) {
  // A client that does not ask gets a short plain body instead, which fails both users of this
  // helper: it is not the expected record, and its 9 bytes stay under the bound that "/bomb" has
  // to break.
  if (request.header("accept-encoding").find("gzip") == std::string::npos)
    return FaultReply(200, "not asked");
  return FaultReply(200, gzip).header("Content-Encoding", "gzip");
}

TEST_F(HttpClientTest, RepliesMayComeCompressedAndAreBoundWhenDecompressed) {
  server_.on("/record",
             [](const test::ReceivedRequest& r) { return compressed_if_asked(r, kGzipRecord); });
  server_.on("/bomb", [](const test::ReceivedRequest& r) {
    return compressed_if_asked(r, kGzipOf5000Bytes);
  });
  const HttpReply record = get("/record");
  EXPECT_FALSE(record.is_error) << record.error;
  EXPECT_EQ(record.body, "[{\"id\":\"1\"}]");

  // 41 bytes as sent, 5000 once decompressed: over a bound of 1000.
  HttpLimits limits;
  limits.max_body_bytes = 1000;
  make_client(limits);
  EXPECT_TRUE(get("/bomb").is_error);

  // A download asks for the archive's bytes as they are.
  server_.on("/pkg/pkg_index.zip", FaultReply(200, "zip bytes"));
  download(server_.url("/pkg/pkg_index.zip"), "pkg_index.zip");
  // In order of arrival: 0 is "/record", 1 is "/bomb" and 2 is the download, even though the
  // client was replaced in between.
  const auto received = server_.requests();
  ASSERT_EQ(received.size(), 3u);
  // The one encoding the content service compresses with, and no other.
  EXPECT_EQ(received[0].header("accept-encoding"), "gzip");
  EXPECT_FALSE(received[2].has_header("accept-encoding"));
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
  server_.on("/old", FaultReply(302).header("Location", "/new"));
  server_.on("/new", FaultReply(200, "moved here"));
  // Following this would make the client read a local file instead of asking a server.
  server_.on("/evil", FaultReply(302).header("Location", "file:///a.zip"));
  const HttpReply moved = get("/old");
  EXPECT_FALSE(moved.is_error) << moved.error;
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, "moved here");
  EXPECT_TRUE(get("/evil").is_error);
}

// The second request starts inside the first one's callback, so the client must accept a new
// transfer while it is delivering a reply.
TEST_F(HttpClientTest, ACallbackMayStartTheNextRequest) {
  // The first answer is late; the second echoes what the server received.
  server_.on("/first", FaultReply(200, "1").delayed(std::chrono::milliseconds(200)));
  server_.on("/second",
             [](const test::ReceivedRequest& r) { return FaultReply(200, r.method + r.target); });
  std::vector<std::string> bodies;
  client_->get(server_.url("/first"), [&](const HttpReply& r) {
    bodies.push_back(r.body);
    client_->get(server_.url("/second?id=&n=2"),
                 [&](const HttpReply& r2) { bodies.push_back(r2.body); });
  });
  // Two bodies alone are not enough: the client must also have let go of both transfers.
  ASSERT_TRUE(pump_until([&] { return bodies.size() == 2 && client_->in_flight() == 0; }));
  // The echoed target shows that the query goes out unchanged, with the empty "id=" kept.
  EXPECT_EQ(bodies, (std::vector<std::string>{"1", "GET/second?id=&n=2"}));
}

TEST_F(HttpClientTest, DownloadLandsUnderItsNameWithPhasesInOrder) {
  const std::string bytes = patterned_bytes(300000);
  server_.on("/pkg/pkg_index.zip", FaultReply(200, bytes));
  // The temporary stream closes at the end of this statement, so the old file is complete on disk
  // before the download that must replace it begins.
  std::ofstream(temp_ / "pkg_index.zip") << "an older download";

  const auto events = download(server_.url("/pkg/pkg_index.zip"), "pkg_index.zip");
  // At least one began, one progress and one ended event.
  ASSERT_GE(events.size(), 3u);
  // Taking away the first and the last event leaves the progress events.
  EXPECT_LE(events.size() - 2, pumps_) << "at most one progress event per pump";
  EXPECT_EQ(events.front().phase, DownloadPhase::began);
  // Visits only the events between the first and the last. The first progress event is compared
  // with began, so it too must report more bytes.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].phase, DownloadPhase::progress);
    EXPECT_GT(events[i].bytes, events[i - 1].bytes) << "progress only when bytes arrived";
  }
  const DownloadEvent& end = events.back();
  EXPECT_FALSE(end.is_error) << end.error;
  EXPECT_EQ(end.status, 200);
  EXPECT_EQ(end.bytes, bytes.size());
  EXPECT_EQ(end.total, bytes.size());
  EXPECT_EQ(fs::path(end.file), temp_ / "pkg_index.zip");
  EXPECT_EQ(read_file(end.file), bytes);
  EXPECT_FALSE(fs::exists(temp_ / "pkg_index.zip.part"));

  const auto log = client_->take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].url, server_.url("/pkg/pkg_index.zip"));
}

// A cancelled download is heard no more and leaves nothing in the temporary directory,
// whenever it is cancelled: before it left, while its bytes arrive, or from its first
// event, which for a small archive is often delivered in the same pump as its end (the
// file already renamed into place).
TEST_F(HttpClientTest, ACancelledDownloadIsHeardNoMoreAndLeavesNoFile) {
  const std::string bytes = patterned_bytes(40000);
  server_.on("/slow.zip", FaultReply(200, bytes).paced(2000));
  server_.on("/small.zip", FaultReply(200, "PK small"));
  enum class When { before_any_pump, after_some_bytes, at_its_first_event };
  for (When when : {When::before_any_pump, When::after_some_bytes, When::at_its_first_event}) {
    SCOPED_TRACE(static_cast<int>(when));
    const std::string name = when == When::at_its_first_event ? "small.zip" : "slow.zip";
    std::vector<DownloadEvent> events;
    // Declared before the call because the callback captures it by reference. Cancelling from the
    // first event relies on that event coming from a later pump, when download() has already
    // returned and id is set.
    DownloadId id = 0;
    id = client_->download(server_.url("/" + name), name, [&](const DownloadEvent& e) {
      events.push_back(e);
      if (when == When::at_its_first_event) client_->cancel(id);
    });
    // 0 is the value id starts with, so it must not be a real download's id.
    ASSERT_NE(id, 0u);
    if (when == When::before_any_pump) client_->cancel(id);
    if (when == When::after_some_bytes) {
      ASSERT_TRUE(pump_until(
          [&] { return !events.empty() && events.back().phase == DownloadPhase::progress; }));
      // Makes sure that the cancel below falls in the middle of the transfer.
      EXPECT_LT(events.back().bytes, bytes.size());
      EXPECT_TRUE(fs::exists(temp_ / "slow.zip.part"));
      client_->cancel(id);
    }
    // Cancelled from its first event, it hears that one alone.
    const size_t heard = when == When::at_its_first_event ? 1 : events.size();
    ASSERT_TRUE(pump_until([&] { return client_->in_flight() == 0; }));
    // Gives a late event the chance to show itself before the count is checked.
    for (int i = 0; i < 5; ++i) client_->pump();
    EXPECT_EQ(events.size(), heard) << "nothing after the cancel";
    EXPECT_TRUE(no_file_under(name));
    client_->cancel(id);  // once more, and an id never given: passed over
    client_->cancel(id + 1000);
  }
  // The same archive downloads whole afterwards.
  const auto again = download(server_.url("/small.zip"), "small.zip");
  EXPECT_FALSE(again.back().is_error) << again.back().error;
  EXPECT_EQ(read_file(temp_ / "small.zip"), "PK small");
}

// "/pkg/missing.zip" was never scripted, and the server answers it with 404. The download then
// ends without is_error and with an empty file, so a caller must check the status before using the
// file.
TEST_F(HttpClientTest, DownloadAnsweredWithAnErrorStatusEndsWithItAndNoFile) {
  const auto events = download(server_.url("/pkg/missing.zip"), "missing.zip");
  EXPECT_EQ(events.front().phase, DownloadPhase::began);
  EXPECT_FALSE(events.back().is_error) << events.back().error;
  EXPECT_EQ(events.back().status, 404);
  EXPECT_TRUE(events.back().file.empty());
  EXPECT_TRUE(no_file_under("missing.zip"));
}

TEST_F(HttpClientTest, FailedDownloadLeavesNoFile) {
  HttpLimits limits;
  // Lies between the two sizes below: the 3000 bytes fail only because they are cut off, the 5000
  // only because they are too many.
  limits.max_file_bytes = 4000;
  make_client(limits);
  server_.on("/cut.zip", FaultReply(200, patterned_bytes(3000)).cut_off());
  server_.on("/big.zip", FaultReply(200, patterned_bytes(5000)));
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/a.zip";
  for (const std::string& url : {server_.url("/cut.zip"), server_.url("/big.zip"), closed}) {
    SCOPED_TRACE(url);
    // An older file under the same name must go too, or a caller could take it for the new
    // download.
    std::ofstream(temp_ / "a.zip") << "stale";
    const auto events = download(url, "a.zip");
    EXPECT_EQ(events.front().phase, DownloadPhase::began);
    EXPECT_TRUE(events.back().is_error);
    EXPECT_FALSE(events.back().error.empty());
    EXPECT_TRUE(no_file_under("a.zip"));
  }
}

TEST_F(HttpClientTest, AFailedDownloadTellsTheDeviceFromTheNetwork) {
  HttpLimits limits;
  limits.max_file_bytes = 4000;
  make_client(limits);
  server_.on("/cut.zip", FaultReply(200, patterned_bytes(3000)).cut_off());
  server_.on("/big.zip", FaultReply(200, patterned_bytes(5000)));
  server_.on("/fine.zip", FaultReply(200, patterned_bytes(100)));
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/a.zip";
  // A directory already holds the name of the partial file, so that file cannot be opened for
  // writing.
  fs::create_directories(temp_ / "blocked.zip.part");  // where the download must write
  struct Case {
    std::string url, name;
    StorageFailure storage;
  };
  // A cut or refused connection leaves storage at none. The other three fail on the device's side:
  // 5000 bytes over the limit of 4000, a name that is blocked, and a name that points out of the
  // directory.
  const Case cases[] = {
      {server_.url("/cut.zip"), "a.zip", StorageFailure::none},
      {closed, "a.zip", StorageFailure::none},
      {server_.url("/big.zip"), "a.zip", StorageFailure::too_large},
      {server_.url("/fine.zip"), "blocked.zip", StorageFailure::cannot_write},
      {server_.url("/fine.zip"), "../a.zip", StorageFailure::cannot_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " as " + c.name);
    const auto events = download(c.url, c.name);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().is_error);
    EXPECT_EQ(events.back().storage, c.storage) << events.back().error;
  }
}

TEST_F(HttpClientTest, UnfinishedDownloadsAreRemovedAndNothingElse) {
  // Of these only "a.zip.part" ends in ".zip.part". The directory of that ending and the file one
  // level down, both made below, must stay as well.
  for (const char* name : {"a.zip.part", "a.zip", "notes.part", "b.zip.part.txt"})
    std::ofstream(temp_ / name) << "x";
  fs::create_directories(temp_ / "folder.zip.part");
  fs::create_directories(temp_ / "sub");
  std::ofstream(temp_ / "sub" / "c.zip.part") << "x";

  HttpClient::remove_unfinished_downloads(temp_.string());

  EXPECT_FALSE(fs::exists(temp_ / "a.zip.part"));
  for (const char* name :
       {"a.zip", "notes.part", "b.zip.part.txt", "folder.zip.part", "sub/c.zip.part"})
    EXPECT_TRUE(fs::exists(temp_ / name)) << name;
}

TEST_F(HttpClientTest, DownloadNameMustBePlain) {
  // Names with a separator of either kind, the parent directory, a zero byte or nothing at all.
  // The length 7 keeps the zero byte in "a\0b.zip".
  for (const std::string& name :
       {std::string("../a.zip"), std::string("sub/a.zip"), std::string("sub\\a.zip"),
        std::string(".."), std::string("a\0b.zip", 7), std::string()}) {
    SCOPED_TRACE(name);
    const auto events = download(server_.url("/a.zip"), name);
    // The error is the only event: unlike a transfer that fails on the network, a refused name
    // gets no began event first.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].is_error);
  }
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_TRUE(client_->take_log().empty());
  EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(HttpClientTest, ReplyThatNeverEndsIsStoppedByTheLowSpeedLimit) {
  HttpLimits limits;
  // With these two limits a transfer slower than 1000 bytes a second is given up after about one
  // second. Both replies and downloads are held to them.
  limits.low_speed_bytes_per_s = 1000;
  limits.low_speed_seconds = 1;
  make_client(limits);
  server_.on("/endless", FaultReply(200, "trickle").never_ending());
  EXPECT_TRUE(get("/endless").is_error);
  const auto events = download(server_.url("/endless"), "endless.zip");
  EXPECT_TRUE(events.back().is_error);
  EXPECT_TRUE(no_file_under("endless.zip"));
}

// The low-speed limit never fires on a steady trickle; the reply deadline ends it as a
// failure. Downloads are not held to it: an archive may rightly take longer.
TEST_F(HttpClientTest, ReplyTrickledWithoutEndFailsAtTheDeadlineButADownloadMayTakeLonger) {
  HttpLimits limits;
  limits.reply_deadline_ms = 500;
  make_client(limits);
  server_.on("/endless", FaultReply(200, "[{\"id\":").never_ending());
  // The answer waits 1200 ms, more than twice the reply deadline of 500 ms, and the download must
  // still succeed.
  server_.on("/slow.zip", FaultReply(200, "PK").delayed(std::chrono::milliseconds(1200)));

  const HttpReply trickled = get("/endless");
  EXPECT_TRUE(trickled.is_error);
  EXPECT_FALSE(trickled.error.empty());
  const auto events = download(server_.url("/slow.zip"), "slow.zip");
  EXPECT_FALSE(events.back().is_error) << events.back().error;
  EXPECT_EQ(read_file(temp_ / "slow.zip"), "PK");
}

}  // namespace
}  // namespace px
