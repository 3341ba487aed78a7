// Device registration at the push service, received by a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include <strings.h>

#include "tests/app/pondrix_process.h"
#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"
#include "tests/support/pump_until.h"

namespace pondrix::test {
namespace {

// Checks the one request the app sends to the push service once it has a device token, and what
// follows when that request fails. A FaultServer plays the service: it answers the registration
// path with a set reply and keeps the requests for the test to read. Two tests use AppHarness and
// report the token by a call, and two start the real program with --device-token. The server is
// declared before the app, so it is still there while the app runs.
constexpr const char* kToken = "a1b2c3d4-secret-device-token-e5f6";
constexpr const char* kPushCode = "AB12C-3DE45";

Settings push_settings(const px::test::FaultServer& server) {
  Settings settings = Settings::from_build();
  // The app adds json/1.3/registerDevice to this base, which is why it ends in a slash.
  settings.push_url = server.url("/push/");
  settings.push_code = kPushCode;
  return settings;
}

TEST(PushRegistration, OnePostWithExactlyTheHeadersAndBody) {
  struct Case {
    const char* platform;
    int device_type;
  };
  // Android is sent as 3 and iOS as 1, and Linux shows that a desktop name gets 1 as well.
  for (const Case& c : {Case{"Android", 3}, Case{"iOS", 1}, Case{"Linux", 1}}) {
    SCOPED_TRACE(c.platform);
    px::test::FaultServer server;
    server.on("/push/json/1.3/registerDevice", px::test::FaultReply(200, "{\"status_code\":200}"));
    AppHarness h{
        {.settings = push_settings(server), .platform_name = c.platform, .language = "de"}};

    h.report_device_token(kToken);
    // The request must have finished before the server's list is read.
    ASSERT_TRUE(h.settle());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/push/json/1.3/registerDevice");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept-Language"), "en-US");
    // Header names ignore case, so they are counted with strcasecmp. A default added by an HTTP
    // library beside the app's own header would make this 2.
    int content_types = 0;
    for (const auto& [name, value] : request.headers)
      if (strcasecmp(name.c_str(), "Content-Type") == 0) content_types++;
    EXPECT_EQ(content_types, 1);

    const std::string& hwid = h.platform().device().device_id;
    // An empty id would match itself in the body comparison below, so it is ruled out first.
    EXPECT_FALSE(hwid.empty());
    nlohmann::json expected = {{"request",
                                {{"application", kPushCode},
                                 {"push_token", kToken},
                                 {"language", "de"},
                                 {"hwid", hwid},
                                 {"timezone", 3600},
                                 {"device_type", c.device_type}}}};
    // Comparing parsed JSON ignores spacing and key order, but a missing or extra field fails.
    EXPECT_EQ(nlohmann::json::parse(request.body), expected);
  }
}

// The window takes the device's language from the desktop: it goes into the body, and
// the header stays as the push service expects it.
TEST(PushRegistration, AWindowOnAGermanDesktopStillSendsTheEnglishHeader) {
  px::test::FaultServer server;
  server.on("/push/json/1.3/registerDevice", px::test::FaultReply(200, "{\"status_code\":200}"));
  PondrixProcess pondrix;
  // The dummy drivers let a window run without a display or sound device. LANGUAGE, LC_ALL and
  // LC_MESSAGES are emptied because they would take precedence over LANG.
  pondrix.start_args(
      {"--window", "384x512", "--documents", (pondrix.folder() / "documents").string(), "--temp",
       (pondrix.folder() / "temp").string(), "--device-token", kToken, "--push-url",
       server.url("/push/"), "--push-code", kPushCode},
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LANG=de_DE.UTF-8",
       "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
  // The program runs on in real time after start_args, so the server is polled every 20 ms for up
  // to 30 s.
  const bool sent = px::test::pump_until([&] { return server.request_count() > 0; }, [] {},
                                         std::chrono::seconds(30), std::chrono::milliseconds(20));
  // Stopping comes before the assertion, so the process has ended in either case and its error
  // output can go into the failure message.
  const ProcessResult result = pondrix.stop();
  ASSERT_TRUE(sent) << result.err;
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.header("Accept-Language"), "en-US");
  EXPECT_EQ(nlohmann::json::parse(request.body)["request"]["language"], "de");
}

TEST(PushRegistration, AFailedRegistrationIsNotRetriedAndChangesNothing) {
  px::test::FaultServer server;
  server.on("/push/json/1.3/registerDevice", px::test::FaultReply(500, "down"));
  AppHarness h{{.settings = push_settings(server)}};
  h.report_device_token(kToken);
  ASSERT_TRUE(h.settle());
  // A further 5000 ms on the app's clock gives a delayed retry the chance to show up in the count.
  h.advance(5000);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(h.scene(), "flair");
  EXPECT_EQ(h.alert(), nullptr);
}

TEST(PushRegistration, TheTokenAppearsInNoOutputOfTheApp) {
  px::test::FaultServer server;
  server.on("/push/json/1.3/registerDevice", px::test::FaultReply(200, "{}"));
  PondrixProcess pondrix;
  // These commands print the app's requests, state, sounds and display tree, the places where the
  // token could surface.
  auto result = pondrix.run("settle\nrequests\nstate\naudio\ntree\n",
                            {"--device-token", kToken, "--push-url", server.url("/push/"),
                             "--push-code", kPushCode, "--platform-name", "Android"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  ASSERT_EQ(server.request_count(), 1u);
  // The token must have reached the server, or its absence from the output would prove nothing.
  EXPECT_NE(server.requests()[0].body.find(kToken), std::string::npos);
  // The request itself is listed, so the token is missing from an output that does report the
  // registration.
  EXPECT_NE(result.out.find("registerDevice"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(kToken), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find(kToken), std::string::npos) << result.err;
}

}  // namespace
}  // namespace pondrix::test
