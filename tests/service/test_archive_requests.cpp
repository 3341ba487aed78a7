// What a download manager, a browser or a cache asks of an archive beyond a plain
// GET: one byte range, a revalidation by tag or date, and how long it may keep the
// file; and which of those requests count as a download of the package.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "service/http/http_date.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIndex = "/sky/sky_index.zip";
constexpr const char* kQuestion = "/sky/sky_pdx1.zip";

// A header of the reply, empty when it has none.
std::string header_of(const HttpReply& reply, const std::string& name) {
  const auto it = reply.headers.find(name);
  return it == reply.headers.end() ? std::string() : it->second;
}

class ArchiveRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { service.publish(folder_recipe("sky", {"Why is the sky blue?"})); }

  std::string file_bytes(const std::string& target) const {
    return read_file(service.data() / "files" / target.substr(1));
  }

  HttpReply get(const std::string& target, const std::vector<std::string>& headers = {}) {
    return http_request(service.port(), "GET", target, headers);
  }

  RunningService service;
};

struct RangeCase {
  const char* header;  // %SIZE% stands for the archive's size
  int status;
  int64_t first;  // the part expected, -1 for the whole file; last -1: to the end
  int64_t last;
};

std::string with_size(std::string text, uint64_t size) {
  for (size_t at = text.find("%SIZE%"); at != std::string::npos; at = text.find("%SIZE%"))
    text.replace(at, 6, std::to_string(size));
  return text;
}

TEST_F(ArchiveRequestsTest, ARangeIsAnsweredWithThoseBytesAndOthersWithTheWholeFileOr416) {
  const std::string file = file_bytes(kQuestion);
  const uint64_t size = file.size();
  ASSERT_GT(size, 200u);
  const RangeCase cases[] = {
      {"bytes=0-99", 206, 0, 99},
      {"bytes=100-", 206, 100, -1},
      {"bytes=-50", 206, static_cast<int64_t>(size) - 50, -1},
      {"bytes=-%SIZE%0", 206, 0, -1},  // a suffix longer than the file is the whole file
      {"bytes=10-99999999999", 206, 10, -1},
      {"BYTES=5-5", 206, 5, 5},
      {"bytes=%SIZE%-", 416, 0, 0},
      {"bytes=%SIZE%-%SIZE%", 416, 0, 0},
      {"bytes=-0", 416, 0, 0},
      {"bytes=10-5", 200, -1, 0},  // not a range: ignored
      {"bytes=0-9,20-29", 200, -1, 0},
      {"bytes=0-9, 0-9", 200, -1, 0},
      {"items=0-9", 200, -1, 0},
      {"bytes=", 200, -1, 0},
      {"bytes=a-9", 200, -1, 0},
      {"bytes=+1-9", 200, -1, 0},
      {"bytes=99999999999999999999999-", 200, -1, 0},
  };
  for (const RangeCase& c : cases) {
    const std::string header = with_size(c.header, size);
    const HttpReply reply = get(kQuestion, {"Range: " + header});
    ASSERT_EQ(reply.status, c.status) << header;
    if (c.status == 416) {
      EXPECT_EQ(header_of(reply, "content-range"), "bytes */" + std::to_string(size)) << header;
      continue;
    }
    if (c.first < 0) {
      EXPECT_EQ(reply.body, file) << header;
      EXPECT_EQ(reply.headers.count("content-range"), 0u) << header;
      continue;
    }
    const uint64_t first = static_cast<uint64_t>(c.first);
    const uint64_t last = c.last < 0 ? size - 1 : static_cast<uint64_t>(c.last);
    EXPECT_EQ(reply.body, file.substr(first, last - first + 1)) << header;
    EXPECT_EQ(
        header_of(reply, "content-range"),
        "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size))
        << header;
    EXPECT_EQ(header_of(reply, "content-type"), "application/zip") << header;
  }
}

// The validators come from the published file alone: another process over the same
// data folder (here the built tool, as after a restart) gives the same ones.
TEST_F(ArchiveRequestsTest, ValidatorsAreTheSameOnAnotherProcess) {
  const HttpReply here = get(kIndex);
  ASSERT_EQ(here.status, 200);
  ASSERT_FALSE(header_of(here, "etag").empty());
  EXPECT_EQ(header_of(here, "etag").front(), '"') << "a strong tag";
  const auto modified = fs::last_write_time(service.data() / "files/sky/sky_index.zip");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(modified).time_since_epoch());
  EXPECT_EQ(header_of(here, "last-modified"), format_http_date(seconds.count()));

  ServingTool other({"serve", "--data", service.data().string(), "--port", "0"});
  ASSERT_TRUE(other.first_line().starts_with("listening on http://127.0.0.1:"))
      << other.first_line();
  const std::string url = other.first_line().substr(std::string("listening on ").size());
  const auto port = static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  for (const char* target : {kIndex, kQuestion}) {
    const HttpReply there = http_request(port, "HEAD", target, {});
    const HttpReply local = http_request(service.port(), "HEAD", target, {});
    EXPECT_EQ(header_of(there, "etag"), header_of(local, "etag")) << target;
    EXPECT_EQ(header_of(there, "last-modified"), header_of(local, "last-modified")) << target;
  }
  EXPECT_EQ(other.stop(SIGTERM), 0);
}

TEST_F(ArchiveRequestsTest, ACurrentCopyIsAnswered304AndAnyOtherWithTheFile) {
  const HttpReply first = get(kQuestion);
  const std::string etag = header_of(first, "etag");
  const std::string date = header_of(first, "last-modified");
  const std::optional<int64_t> seconds = parse_http_date(date);
  ASSERT_TRUE(seconds) << date;
  const std::string earlier = format_http_date(*seconds - 1);
  struct Case {
    std::vector<std::string> headers;
    int status;
  };
  const Case cases[] = {
      {{"If-None-Match: " + etag}, 304},
      {{"If-None-Match: W/" + etag}, 304},
      {{"If-None-Match: \"other\", " + etag}, 304},
      {{"If-None-Match: *"}, 304},
      {{"If-Modified-Since: " + date}, 304},
      {{"If-Modified-Since: " + format_http_date(*seconds + 3600)}, 304},
      {{"If-None-Match: \"other\""}, 200},
      {{"If-Modified-Since: " + earlier}, 200},
      {{"If-Modified-Since: yesterday"}, 200},
      {{"If-Modified-Since: Sun, 31 Feb 2099 00:00:00 GMT"}, 200},
      // A tag, when sent, decides alone.
      {{"If-None-Match: \"other\"", "If-Modified-Since: " + date}, 200},
      // A current copy is not sent again, not even a part of it.
      {{"If-None-Match: " + etag, "Range: bytes=0-9"}, 304},
  };
  for (const Case& c : cases) {
    const HttpReply reply = get(kQuestion, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.headers.front();
    if (c.status == 304) {
      EXPECT_TRUE(reply.body.empty()) << c.headers.front();
      // A length on a 304 may only be the one the file's 200 would carry.
      const std::string length = header_of(reply, "content-length");
      EXPECT_TRUE(length.empty() || length == std::to_string(first.body.size())) << length;
      EXPECT_EQ(header_of(reply, "etag"), etag) << c.headers.front();
    } else {
      EXPECT_EQ(reply.body, first.body) << c.headers.front();
    }
  }
}

// If-Range: the part is sent only when the client's partial copy is of this very file.
TEST_F(ArchiveRequestsTest, IfRangeSendsThePartOnlyForTheSameFile) {
  const HttpReply first = get(kQuestion);
  const std::string etag = header_of(first, "etag");
  const std::string date = header_of(first, "last-modified");
  struct Case {
    std::string if_range;
    int status;
  };
  const Case cases[] = {{etag, 206},
                        {date, 206},
                        {"W/" + etag, 200},
                        {"\"other\"", 200},
                        {format_http_date(*parse_http_date(date) - 1), 200},
                        {"not a date", 200}};
  for (const Case& c : cases) {
    const HttpReply reply = get(kQuestion, {"Range: bytes=10-", "If-Range: " + c.if_range});
    EXPECT_EQ(reply.status, c.status) << c.if_range;
    EXPECT_EQ(reply.body, c.status == 206 ? first.body.substr(10) : first.body) << c.if_range;
  }
}

TEST_F(ArchiveRequestsTest, QuestionArchivesMayBeKeptForeverIndexArchivesAreAlwaysRevalidated) {
  const HttpReply question = get(kQuestion);
  EXPECT_EQ(header_of(question, "cache-control"), "public, no-cache");
  EXPECT_EQ(header_of(question, "accept-ranges"), "bytes");
  const HttpReply index = get(kIndex);
  EXPECT_EQ(header_of(index, "cache-control"), "private, no-cache");
  EXPECT_EQ(header_of(index, "accept-ranges"), "bytes");
  const HttpReply not_modified = get(kIndex, {"If-None-Match: " + header_of(index, "etag")});
  EXPECT_EQ(header_of(not_modified, "cache-control"), "private, no-cache");
}

// An install is a reply that begins the index archive: the whole of it, or a range
// from byte 0. A range from further on continues a download already counted; a 304
// means the client holds the file; HEAD and 416 send none of it.
TEST_F(ArchiveRequestsTest, OnlyARequestThatBeginsTheIndexArchiveCountsADownload) {
  const uint64_t size = file_bytes(kIndex).size();
  const std::string etag = get(kIndex).headers["etag"];
  ASSERT_EQ(service.downloads_of("sky"), 1);
  struct Case {
    const char* method;
    std::vector<std::string> headers;
    int status;
    int counted;
  };
  const Case cases[] = {
      {"GET", {}, 200, 1},
      {"GET", {"Range: bytes=0-99"}, 206, 1},
      {"GET", {"Range: bytes=0-"}, 206, 1},
      {"GET", {"Range: bytes=100-"}, 206, 0},
      {"GET", {"Range: bytes=-10"}, 206, 0},
      {"GET", {"Range: bytes=" + std::to_string(size) + "-"}, 416, 0},
      {"GET", {"If-None-Match: " + etag}, 304, 0},
      {"GET", {"Range: bytes=100-", "If-Range: \"another file\""}, 200, 1},
      {"GET", {"Range: bytes=0-9,50-59"}, 200, 1},
      {"HEAD", {}, 200, 0},
      {"HEAD", {"Range: bytes=0-99"}, 206, 0},
  };
  int64_t expected = 1;
  for (const Case& c : cases) {
    const std::string what = std::string(c.method) + (c.headers.empty() ? "" : " " + c.headers[0]);
    EXPECT_EQ(http_request(service.port(), c.method, kIndex, c.headers).status, c.status) << what;
    expected += c.counted;
    EXPECT_EQ(service.downloads_of("sky"), expected) << what;
  }
}

// A package folder without its catalogue row (an interrupted or running publication)
// stays hidden whatever the request asks: no 304, no part, no 416 tells it is there.
TEST_F(ArchiveRequestsTest, AFolderWithoutACatalogueRowIsHiddenFromEveryKindOfRequest) {
  write_file(service.data() / "files/sea/sea_index.zip", "half a publication");
  write_file(service.data() / "files/sea/sea_pdx1.zip", "half a publication");
  const std::vector<std::vector<std::string>> asks = {
      {},
      {"Range: bytes=0-3"},
      {"Range: bytes=5-"},
      {"Range: bytes=9999-"},
      {"If-None-Match: *"},
      {"If-Modified-Since: " + format_http_date(4102444800)}};
  for (const char* target : {"/sea/sea_index.zip", "/sea/sea_pdx1.zip"}) {
    for (const auto& headers : asks) {
      for (const char* method : {"GET", "HEAD"}) {
        const HttpReply reply = http_request(service.port(), method, target, headers);
        EXPECT_EQ(reply.status, 404)
            << method << " " << target << (headers.empty() ? "" : " " + headers[0]);
      }
    }
  }
}

// Publication moves the package folder into place inside the catalogue transaction:
// until that commits, nothing of the folder is served; once it has, all of it is.
TEST_F(ArchiveRequestsTest, ArchivesAppearOnlyOnceTheirCatalogueRowIsCommitted) {
  const fs::path built = service.data() / "built";
  fs::copy(service.data() / "files/sky", built, fs::copy_options::recursive);
  fs::rename(built / "sky_index.zip", built / "sea_index.zip");
  fs::rename(built / "sky_pdx1.zip", built / "sea_pdx1.zip");
  std::vector<int> during;
  NewPackage sea{"sea", "", true, 1};
  service.store().publish_package(sea, [&] {
    fs::rename(built, service.data() / "files/sea");
    for (const char* target : {"/sea/sea_pdx1.zip", "/sea/sea_index.zip"}) {
      during.push_back(http_request(service.port(), "HEAD", target, {}).status);
      during.push_back(get(target, {"Range: bytes=5-"}).status);
    }
    during.push_back(get("/sea/sea_pdx1.zip").status);
  });
  EXPECT_EQ(during, std::vector<int>(5, 404));
  EXPECT_EQ(get("/sea/sea_pdx1.zip").status, 200);
  EXPECT_EQ(get("/sea/sea_index.zip").status, 200);
  EXPECT_EQ(service.downloads_of("sea"), 1);
}

}  // namespace
}  // namespace pondrix::content::test
