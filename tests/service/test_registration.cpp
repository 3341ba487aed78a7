// The push registration stand-in: a well-formed registration is stored once per
// device; anything else gets a 400 with a JSON error and stores nothing.

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "service/authoring/package_publisher.h"
#include "service/http/client_address.h"
#include "service/http/registration_limit.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

using nlohmann::json;

constexpr const char* kPath = "/json/1.3/registerDevice";
// The tests search the captured log for this exact text, so it must be distinctive enough not to
// turn up there by chance.
constexpr const char* kToken = "f0e1d2c3b4a5968778695a4b3c2d1e0f";

// A body the service accepts. The other tests start from it and change one thing, so a refusal can
// be put down to that change. The nested braces become JSON objects because each inner pair starts
// with a string.
json registration(const std::string& hwid = "device-1", const std::string& token = kToken) {
  return {{"request",
           {{"application", "1A2B3-4C5D6"},
            {"push_token", token},
            {"language", "en"},
            {"hwid", hwid},
            {"timezone", 3600},
            {"device_type", 3}}}};
}

struct StoredRow {
  std::string token;
  int device_type;
};

// Reads the database file through a connection of its own while the service runs, so it shows what
// was really stored and not what a reply claims. The query sets no order; callers look into a row
// only when there is exactly one.
std::vector<StoredRow> stored(const RunningService& service) {
  SQLite::Database db(content_database(service.data()));
  SQLite::Statement query(db, "SELECT push_token, device_type FROM device_registration");
  std::vector<StoredRow> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt()});
  }
  return rows;
}

TEST(RegistrationTest, StoresOneRowPerDeviceAndUpdatesItOnRepeat) {
  RunningService service;
  ::testing::internal::CaptureStderr();
  const HttpReply first = http_post(service.port(), kPath, registration().dump());
  // The same hwid with another token: the device is what identifies a row, so the token is
  // replaced and no second row appears.
  const HttpReply again =
      http_post(service.port(), kPath, registration("device-1", "new-token").dump());
  // Capturing ends before the first check, so that failure messages reach the real stderr.
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(json::parse(first.body)["status_code"], 200);
  EXPECT_EQ(again.status, 200);
  const std::vector<StoredRow> rows = stored(service);
  // Fatal on purpose, because the next lines index the first row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].token, "new-token");
  EXPECT_EQ(rows[0].device_type, 3);
  EXPECT_EQ(log.find(kToken), std::string::npos) << "the push token is a secret";
}

// The body is kept as text, not as a JSON value, so that it can also be cut short, empty or hold
// numbers that a JSON value could not carry unchanged.
struct BadBody {
  const char* label;
  std::string body;
};

// Sets a field inside request, replacing the one there or adding a new one, as the nesting case
// does with extra. The body is built afresh, so cases cannot affect one another.
json with(const char* key, json value) {
  json body = registration();
  body["request"][key] = std::move(value);
  return body;
}

json without(const char* key) {
  json body = registration();
  body["request"].erase(key);
  return body;
}

class BadRegistrationTest : public ::testing::TestWithParam<BadBody> {};

// Every case gets its own service and so an empty table, which lets the test demand no rows at
// all. Most bodies still carry the token, so the search of the log also covers the refusal path.
TEST_P(BadRegistrationTest, IsAnswered400WithAJsonErrorAndStoresNothing) {
  RunningService service;
  ::testing::internal::CaptureStderr();
  const HttpReply reply = http_post(service.port(), kPath, GetParam().body);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.headers.at("content-type"), "application/json");
  const json error = json::parse(reply.body);
  EXPECT_EQ(error["status_code"], 400);
  EXPECT_TRUE(error["status_message"].is_string());
  EXPECT_TRUE(stored(service).empty());
  EXPECT_EQ(log.find(kToken), std::string::npos);
}

// The two long timezones are put in as text. 18446744073709551615 is 2^64 - 1 and would become -1,
// a believable offset, if it were squeezed into a signed 64-bit integer; 9223372036854775808 is
// one above that type's largest value. Replacing the first 3600 in the dump is exact because
// neither the token nor the other fields contain those digits. 90000 seconds is more than a day.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadRegistrationTest,
    ::testing::Values(
        BadBody{"NotJson", "{\"request\": "}, BadBody{"Empty", ""}, BadBody{"Array", "[1, 2]"},
        BadBody{"NoRequest", R"({"x": {}})"}, BadBody{"RequestNotObject", R"({"request": "yes"})"},
        BadBody{"ApplicationUnderscore", with("application", "1A2B3_4C5D6").dump()},
        BadBody{"ApplicationNotHex", with("application", "1A2B3-4C5DG").dump()},
        BadBody{"ApplicationShort", with("application", "1A2B-4C5D6").dump()},
        BadBody{"ApplicationNumber", with("application", 12345).dump()},
        BadBody{"TokenMissing", without("push_token").dump()},
        BadBody{"TokenEmpty", with("push_token", "").dump()},
        BadBody{"TokenTooLong", with("push_token", std::string(513, 'a')).dump()},
        BadBody{"TokenWithLineBreak", with("push_token", "ab\r\ncd").dump()},
        BadBody{"LanguageTooLong", with("language", std::string(36, 'e')).dump()},
        BadBody{"HwidWithBlank", with("hwid", "device 1").dump()},
        BadBody{"HwidNull", with("hwid", nullptr).dump()},
        BadBody{"TimezoneAsText", with("timezone", "3600").dump()},
        BadBody{"TimezoneOutOfRange", with("timezone", 90000).dump()},
        BadBody{"TimezoneFraction", with("timezone", 3600.5).dump()},
        BadBody{"TimezoneWrapsToMinusOne",
                registration().dump().replace(registration().dump().find("3600"), 4,
                                              "18446744073709551615")},
        BadBody{"TimezoneAboveInt64",
                registration().dump().replace(registration().dump().find("3600"), 4,
                                              "9223372036854775808")},
        BadBody{"DeviceTypeZero", with("device_type", 0).dump()},
        BadBody{"DeviceTypeMissing", without("device_type").dump()},
        BadBody{"NestedTooDeep",
                with("extra", json::parse(std::string(40, '[') + std::string(40, ']'))).dump()}),
    [](const ::testing::TestParamInfo<BadBody>& case_info) { return case_info.param.label; });

// A loop from one address is cut off at its allowance; every device it did register
// keeps exactly one row.
TEST(RegistrationLimitTest, OneAddressIsRefusedPastItsAllowance) {
  RunningService service;
  int accepted = 0;
  int refused = 0;
  // 30 requests go round 25 device names. The first 20 are accepted and store device-0 to
  // device-19. The last 10 are refused: five are new devices, 20 to 24, and five are repeats of 0
  // to 4, so a device already stored gets no exception. A reply with some other status would be
  // missing from both totals.
  for (int i = 0; i < 30; ++i) {
    const HttpReply reply =
        http_post(service.port(), kPath, registration("device-" + std::to_string(i % 25)).dump());
    if (reply.status == 200) ++accepted;
    if (reply.status == 429) {
      ++refused;
      EXPECT_EQ(json::parse(reply.body)["status_code"], 429);
    }
  }
  EXPECT_EQ(accepted, 20);
  EXPECT_EQ(refused, 10);
  EXPECT_EQ(stored(service).size(), 20u);
  EXPECT_EQ(http_get(service.port(), "/get_block.php?id=").status, 200) << "other calls go on";
}

// The time is passed to admit, so the end of a window is tested without waiting for it.
TEST(RegistrationLimitTest, AllowanceComesBackWhenTheWindowEnds) {
  RegistrationLimitConfig config;
  config.per_window = 2;
  config.max_addresses = 2;
  RegistrationLimit limit(config);
  const auto start = RegistrationLimit::Clock::now();
  EXPECT_TRUE(limit.admit("192.0.2.1", start));
  EXPECT_TRUE(limit.admit("192.0.2.1", start));
  EXPECT_FALSE(limit.admit("192.0.2.1", start));
  EXPECT_TRUE(limit.admit("192.0.2.2", start));
  // This address has used nothing of its allowance; it is refused because two others already fill
  // the table of two.
  EXPECT_FALSE(limit.admit("192.0.2.3", start)) << "the table of addresses is full";
  // Exactly one window later counts as after its end. The first address gets a fresh allowance,
  // and the third finds room because the old entries no longer hold the table.
  const auto later = start + config.window;
  EXPECT_TRUE(limit.admit("192.0.2.1", later));
  EXPECT_TRUE(limit.admit("192.0.2.3", later));
}

// A disk with less free space than the reserve takes no registration, while likes and
// downloads, which fit in the room kept for them, are still counted.
TEST(RegistrationLimitTest, DiskBelowTheReserveRefusesRegistrationsBeforeCounts) {
  SqliteStoreOptions options;
  // No disk has this much free space, so the reserve is never met, whatever machine runs the test.
  options.registration_reserve_bytes = UINT64_MAX;
  RunningService service(test_server_config(), options);
  service.publish(folder_recipe("sky"));
  ::testing::internal::CaptureStderr();
  const HttpReply reply = http_post(service.port(), kPath, registration().dump());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(json::parse(reply.body)["status_code"], 503);
  EXPECT_TRUE(stored(service).empty());
  EXPECT_NE(log.find("disk is nearly full"), std::string::npos) << log;
  EXPECT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sky").status, 200);
  EXPECT_EQ(http_get(service.port(), "/sky/sky_index.zip").status, 200);
  // The counts are looked up as well as the replies, because an archive can be served with 200
  // even when its download could not be counted.
  EXPECT_EQ(service.likes_of("sky"), 1);
  EXPECT_EQ(service.downloads_of("sky"), 1);
}

// The first two addresses share their leading 64 bits, 2001:db8:1:2, and differ only below them,
// so they count as one client and a host cannot gain a new allowance by changing its lower half.
// An IPv4 address mapped into IPv6 is keyed by the whole IPv4 address instead; by its prefix, all
// such clients would share one key.
TEST(ClientKeyTest, IPv6ClientsAreKeyedByTheirPrefix) {
  sockaddr_in6 first{};
  first.sin6_family = AF_INET6;
  ASSERT_EQ(::inet_pton(AF_INET6, "2001:db8:1:2:aaaa::1", &first.sin6_addr), 1);
  // Copying keeps the address family set above; inet_pton then overwrites only the address and
  // returns 1 when it could parse it.
  sockaddr_in6 second = first;
  ASSERT_EQ(::inet_pton(AF_INET6, "2001:db8:1:2:bbbb::9", &second.sin6_addr), 1);
  sockaddr_in6 mapped = first;
  ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:192.0.2.7", &mapped.sin6_addr), 1);
  const auto key = [](const sockaddr_in6& address) {
    return client_key(reinterpret_cast<const sockaddr*>(&address));
  };
  EXPECT_EQ(key(first), key(second));
  EXPECT_EQ(key(first), "2001:db8:1:2::/64");
  EXPECT_EQ(key(mapped), "192.0.2.7");
}

}  // namespace
}  // namespace pondrix::content::test
