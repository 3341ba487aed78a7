// The record replies read as they arrive: the same records however the bytes are cut,
// each handed on as soon as it has closed, and the reading's ends and bounds.

#include "content/record_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondrix {
namespace {

// What one run of the stream gave: the names it handed on and how it ended.
struct Read {
  std::vector<std::string> names;  // of the records handed on, in order
  RecordStreamEnd end = RecordStreamEnd::no_records;
};

// Feeds `body` in the pieces `cuts` divides it into.
Read read(const std::string& body, const std::vector<size_t>& cuts = {},
          RecordStreamLimits limits = {}, size_t stop_after = SIZE_MAX) {
  Read out;
  // The callback's result steers the stream: false asks for no more. With stop_after 2 the first
  // record returns true (1 < 2) and the second false. A record without a name is kept as an empty
  // string, so it still counts.
  RecordStream stream(
      [&](const nlohmann::json& record) {
        out.names.push_back(record.value("name", ""));
        return out.names.size() < stop_after;
      },
      limits);
  size_t from = 0;
  // Cuts are offsets from the start of the body, in ascending order. The body's size is added as
  // the last end, so cutting 10 bytes at 3 feeds bytes 0 to 3, then 3 to 10.
  std::vector<size_t> ends = cuts;
  ends.push_back(body.size());
  for (size_t to : ends) {
    // Once feed returns false the remaining pieces are not offered, but finish is still called to
    // learn the reason.
    if (!stream.feed(std::string_view(body).substr(from, to - from))) break;
    from = to;
  }
  out.end = stream.finish();
  return out;
}

const std::string kReply =
    "\xEF\xBB\xBF [ {\"id\":\"3\",\"name\":\"sea\",\"img\":\"a]b}c\\\"{[\"},\n"
    "  {\"id\":4,\"name\":\"sky \\\\\\\"blue\\\\\",\"img\":\"\",\"extra\":{\"a\":[1,{\"b\":[]}]}},"
    "{\"id\":\"5\",\"name\":\"\\u00e9t\\u00e9\"} ] \n";
const std::vector<std::string> kNames = {"sea", "sky \\\"blue\\", "\xC3\xA9t\xC3\xA9"};

TEST(RecordStream, EveryCutOfTheBytesGivesTheSameRecords) {
  const Read whole = read(kReply);
  ASSERT_EQ(whole.end, RecordStreamEnd::complete);
  EXPECT_EQ(whole.names, kNames);
  // Both ends are included: a cut at 0 or at the full size feeds one empty piece, which must
  // change nothing.
  for (size_t cut = 0; cut <= kReply.size(); ++cut) {
    const Read two = read(kReply, {cut});
    EXPECT_EQ(two.end, RecordStreamEnd::complete) << "cut at " << cut;
    EXPECT_EQ(two.names, kNames) << "cut at " << cut;
  }
  std::vector<size_t> every_byte;
  // Stops before the size because read adds that end itself; each piece is then a single byte.
  for (size_t at = 1; at < kReply.size(); ++at) every_byte.push_back(at);
  EXPECT_EQ(read(kReply, every_byte).names, kNames);
}

// The end depends on whether a record was handed on before the fault: none gives no_records, at
// least one gives broken_off, and the records already handed on stay valid. An empty array is
// complete, although it has no records either.
TEST(RecordStream, TheReadingEndsWhereTheReplyStopsBeingAnArrayOfObjects) {
  struct Case {
    const char* what;
    std::string body;
    RecordStreamEnd end;
    std::vector<std::string> names;
  };
  const std::string sea = R"({"name":"sea"})", sky = R"({"name":"sky"})";
  const Case cases[] = {
      {"no data", "no data", RecordStreamEnd::no_records, {}},
      {"an empty array", " [ ] ", RecordStreamEnd::complete, {}},
      {"an object, not an array", sea, RecordStreamEnd::no_records, {}},
      {"an HTML page", "<html>503</html>", RecordStreamEnd::no_records, {}},
      {"nothing at all", "", RecordStreamEnd::no_records, {}},
      {"a first element that is no object", "[1," + sea + "]", RecordStreamEnd::no_records, {}},
      {"a first element that is no JSON", R"([{"name":sea}])", RecordStreamEnd::no_records, {}},
      {"a later element that is no object",
       "[" + sea + ",2," + sky + "]",
       RecordStreamEnd::broken_off,
       {"sea"}},
      {"a trailing comma", "[" + sea + ",]", RecordStreamEnd::broken_off, {"sea"}},
      {"two elements without a comma", "[" + sea + sky + "]", RecordStreamEnd::broken_off, {"sea"}},
      {"cut short inside an element",
       "[" + sea + "," + sky.substr(0, 6),
       RecordStreamEnd::broken_off,
       {"sea"}},
      {"cut short before the array closes",
       "[" + sea + "," + sky,
       RecordStreamEnd::broken_off,
       {"sea", "sky"}},
      {"something after the array", "[" + sea + "]x", RecordStreamEnd::broken_off, {"sea"}},
      {"a NUL after the array", std::string("[]\0[", 4), RecordStreamEnd::no_records, {}},
      {"a byte order mark cut short", "\xEF\xBB[" + sea + "]", RecordStreamEnd::no_records, {}},
  };
  for (const Case& c : cases) {
    const Read r = read(c.body);
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(r.names, c.names) << c.what;
  }
}

TEST(RecordStream, BoundsAreOfRecordsAndOfEachRecordNotOfTheReply) {
  const std::string sea = R"({"name":"sea"})", sky = R"({"name":"sky"})";
  // Kept small so that short texts reach each bound. The long name makes a record of 51 bytes
  // against 40, and 41 blanks show that space outside records is bounded too. Depth counts from
  // the record's own brace: {"a":{"b":[]}} is 3 and passes, one level more is refused.
  const RecordStreamLimits small{.max_records = 2, .max_record_bytes = 40, .max_depth = 3};
  struct Case {
    const char* what;
    std::string body;
    RecordStreamEnd end;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"records within every bound",
       "[" + sea + "," + sky + "]",
       RecordStreamEnd::complete,
       {"sea", "sky"}},
      {"one record too many",
       "[" + sea + "," + sky + "," + sea + "]",
       RecordStreamEnd::broken_off,
       {"sea", "sky"}},
      {"a record too large",
       "[" + sea + ",{\"name\":\"" + std::string(40, 'x') + "\"}]",
       RecordStreamEnd::broken_off,
       {"sea"}},
      {"too much space between records",
       "[" + sea + std::string(41, ' ') + "," + sky + "]",
       RecordStreamEnd::broken_off,
       {"sea"}},
      {"too much space before the array",
       std::string(41, '\n') + "[]",
       RecordStreamEnd::no_records,
       {}},
      {"nested too deep", R"([{"a":{"b":{"c":[]}}}])", RecordStreamEnd::no_records, {}},
      {"nested as deep as allowed",
       R"([{"name":"sea","a":{"b":[]}}])",
       RecordStreamEnd::complete,
       {"sea"}},
  };
  for (const Case& c : cases) {
    // Fed in one piece, so the bounds must hold inside a single feed and not just between pieces.
    const Read r = read(c.body, {}, small);
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(r.names, c.names) << c.what;
  }
}

// kReply holds three good records; the receiver refuses more at the second, so the third is never
// handed on and the end is stopped, not complete.
TEST(RecordStream, AReceiverThatWantsNoMoreStopsTheReading) {
  const Read r = read(kReply, {}, {}, 2);
  EXPECT_EQ(r.end, RecordStreamEnd::stopped);
  EXPECT_EQ(r.names, (std::vector<std::string>{kNames[0], kNames[1]}));
}

}  // namespace
}  // namespace pondrix
