// The JSON replies that many requests share go out gzip-compressed to a client that
// accepts gzip: the same text once decompressed, a copy that follows the catalogue
// as it changes, and short or per-request bodies as they are.

#include "service/http/gzip_coding.h"
#include "service/http/gzip_copies.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

// The text of a gzip body; fails the test on anything else.
std::string gunzip(const std::string& bytes) {
  z_stream stream{};
  // Window bits 15 ask for the largest window, and the added 16 makes zlib accept only a gzip
  // wrapper, so a zlib or raw deflate body ends in an error instead of text.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  // The cast only satisfies zlib's non-const pointer type; inflate reads the input and doesn't
  // write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  int result = Z_OK;
  // Each pass drains up to one chunk of output. A truncated body can't loop forever: once no
  // progress is possible, inflate returns Z_BUF_ERROR, which ends the loop and fails the check
  // below.
  while (result == Z_OK) {
    char chunk[16384];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    // avail_out is what inflate left unused, so the last, partly filled chunk adds just its real
    // bytes.
    text.append(chunk, sizeof chunk - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(result, Z_STREAM_END) << "not a whole gzip body";
  return text;
}

// A missing header and an empty one both come back as "", which is how the tests check that a
// header is absent.
std::string header(const HttpReply& reply, const std::string& name) {
  auto it = reply.headers.find(name);
  return it == reply.headers.end() ? "" : it->second;
}

// GoogleTest builds a new fixture for each test, so every test starts its own service and sees no
// packages from another.
class GzipRepliesTest : public ::testing::Test {
 protected:
  HttpReply get(const std::string& target, const std::string& accept_encoding) {
    std::vector<std::string> lines;
    // An empty argument sends no Accept-Encoding line at all, rather than one with an empty value.
    if (!accept_encoding.empty()) lines.push_back("Accept-Encoding: " + accept_encoding);
    return http_request(service.port(), "GET", target, lines);
  }

  // Publishes enough packages for the counters to be worth compressing; the last id.
  int64_t publish_several() {
    int64_t id = 0;
    for (const char* name : {"sea", "sky", "moon", "rain", "snow", "wind", "sand", "fog"})
      id = service.publish(folder_recipe(name));
    return id;
  }

  RunningService service;
};

TEST_F(GzipRepliesTest, SharedRepliesGoOutCompressedToAClientThatAcceptsGzip) {
  publish_several();
  for (const char* target :
       {"/get_block.php?id=", "/get_block.php", "/get_count_like_downloads.php"}) {
    SCOPED_TRACE(target);
    const HttpReply plain = get(target, "");
    ASSERT_EQ(plain.status, 200);
    // Guards the rest of the round: a body under the minimum would go out plain and make the gzip
    // checks below fail for the wrong reason.
    ASSERT_GE(plain.body.size(), kGzipMinBytes);
    EXPECT_EQ(header(plain, "content-encoding"), "");
    // Even the plain reply must carry Vary, or a shared cache could hand one client's coding to
    // another.
    EXPECT_EQ(header(plain, "vary"), "Accept-Encoding");

    const HttpReply gzip = get(target, "br, gzip");
    EXPECT_EQ(gzip.status, 200);
    EXPECT_EQ(header(gzip, "content-encoding"), "gzip");
    EXPECT_EQ(header(gzip, "vary"), "Accept-Encoding");
    EXPECT_EQ(header(gzip, "content-type"), header(plain, "content-type"));
    EXPECT_LT(gzip.body.size(), plain.body.size());
    EXPECT_EQ(gunzip(gzip.body), plain.body);

    // A zero weight refuses gzip outright, and the other two never list it, so the body must match
    // the plain one byte for byte.
    for (const char* refused : {"gzip;q=0", "identity", "deflate"})
      EXPECT_EQ(get(target, refused).body, plain.body) << refused;
  }
}

TEST_F(GzipRepliesTest, ShortRepliesAndPagesAfterAnIdGoOutAsTheyAre) {
  const int64_t first = service.publish(folder_recipe("sea"));
  const int64_t last = service.publish(folder_recipe("sky"));
  // Nothing follows the last id, x is not a number, and no questions were published: three ways to
  // the same short body.
  for (const std::string& target :
       {"/get_block.php?id=" + std::to_string(last), std::string("/get_block.php?id=x"),
        std::string("/get_questions.php")}) {
    const HttpReply reply = get(target, "gzip");
    EXPECT_EQ(reply.status, 200) << target;
    EXPECT_EQ(header(reply, "content-encoding"), "") << target;
    EXPECT_EQ(reply.body, "no data") << target;
  }
  // The page after the first package holds the second's picture: long enough to
  // compress, but made for its request alone.
  const HttpReply page = get("/get_block.php?id=" + std::to_string(first), "gzip");
  EXPECT_EQ(page.status, 200);
  // Rules out length as the reason this page is sent uncompressed.
  EXPECT_GE(page.body.size(), kGzipMinBytes);
  EXPECT_EQ(header(page, "content-encoding"), "");
  EXPECT_EQ(header(page, "vary"), "Accept-Encoding");
  EXPECT_NE(page.body.find("\"sky\""), std::string::npos);
}

TEST_F(GzipRepliesTest, TheCompressedCatalogueFollowsAPublication) {
  service.publish(folder_recipe("sea"));
  // Fetched before the second publication, so that a compressed copy kept from this request would
  // show up as stale below.
  const std::string before = gunzip(get("/get_block.php?id=", "gzip").body);
  EXPECT_EQ(before, get("/get_block.php?id=", "").body);
  service.publish(folder_recipe("sky"));
  const HttpReply after = get("/get_block.php?id=", "gzip");
  ASSERT_EQ(header(after, "content-encoding"), "gzip");
  EXPECT_EQ(gunzip(after.body), get("/get_block.php?id=", "").body);
  // The equality above would also hold if both forms were stale; this shows the catalogue really
  // changed.
  EXPECT_NE(gunzip(after.body), before);
}

TEST(AcceptEncoding, GzipOnlyWhenListedWithoutZeroWeight) {
  struct Case {
    const char* value;
    bool gzip;
  };
  // The name must match as a whole and in any case: GZIP passes, x-gzip2 does not. A weight of
  // 0.000 refuses just as 0 does, while 0.5 accepts.
  for (const Case& c : {Case{"gzip", true},
                        {"gzip, deflate, br", true},
                        {"br;q=1, GZIP", true},
                        {" gzip ; q=0.5", true},
                        {"*", true},
                        {"", false},
                        {"identity", false},
                        {"gzip;q=0", false},
                        {"gzip; q=0.000", false},
                        {"x-gzip2", false},
                        {"deflate, br", false}})
    EXPECT_EQ(accepts_gzip(c.value), c.gzip) << '"' << c.value << '"';
}

}  // namespace
}  // namespace pondrix::content::test
