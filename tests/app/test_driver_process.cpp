// The headless driver as makers run it: the real binary, a script, exit codes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/pondrix_process.h"
#include "tests/support/chrome_pictures.h"

namespace pondrix::test {
namespace {

// Runs the built program as a separate process and checks what a caller sees from outside: exit
// code, standard output and standard error. Script cases hand run() one command per line, while
// cases about options alone go through run_args(). Exit code 0 means the script or request was
// carried out, 1 that an expectation failed or no window could open, and 2 that a script line or
// an option was refused. lines() cuts output into lines so that a test can compare or filter them
// one by one. Each test makes its own PondrixProcess, so no test depends on another.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(DriverProcess, ContinueLeadsToThePackagesScreen) {
  ChromePictures resources;
  PondrixProcess pondrix;
  // The wait gives Continue time to fade in, because a tap on the invisible button does nothing.
  // The tap falls on the middle of its box: 234 + 310 / 2 = 389 and 874 + 85 / 2 = 916.5.
  auto result = pondrix.run(
      "# the intro's Continue button\n"
      "scene\n"
      "wait 1500\n"
      "tap 389 916\n"
      "settle\n"
      "expect-scene index_menu2\n"
      "scene\n"
      "echo done\n",
      {"--resources", resources.path().string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The whole output is compared, so the comment line, wait, tap, settle and a met expect-scene
  // must print nothing.
  EXPECT_EQ(lines(result.out), (std::vector<std::string>{"flair", "index_menu2", "done"}));
}

TEST(DriverProcess, ExpectSceneMismatchExitsOneAndStops) {
  PondrixProcess pondrix;
  auto result = pondrix.run("expect-scene index_menu2\necho not reached\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("line 1"), std::string::npos) << result.err;
  // Empty output shows that the echo after the failed expectation did not run.
  EXPECT_EQ(result.out, "");
}

TEST(DriverProcess, QuitEndsTheRunAtOnce) {
  PondrixProcess pondrix;
  auto result = pondrix.run("echo a\nquit\necho b\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "a\n");
}

TEST(DriverProcess, MalformedLinesExitTwoNamingTheLine) {
  // Each entry breaks one line in its own way: a missing, extra or non-numeric argument, a value
  // out of range, broken JSON, an unknown field or scene, or one word of 5000 characters.
  const std::vector<std::string> bad_lines = {
      "jump 3",
      "wait",
      "wait -5",
      "wait 12ms",
      "wait 99999999999",
      "settle 1 2",
      "tap 10",
      "tap x 10",
      "tap 1 2 3",
      "tap nan 4",
      "drag 1 2 3",
      "drag 1 2 3 4 fast",
      "scene now",
      "expect-scene",
      "expect-scene a b",
      "alert 1",
      "press",
      "press 0",
      "press first",
      "state all",
      "shot",
      "set",
      "set sou",
      "set sou {oops",
      "set no_such_field 1",
      "set sou \"loud\"",
      "go",
      "go flair sideways",
      "go ../etc",
      "day 0",
      "day 32",
      "day tuesday",
      "quit now",
      std::string(5000, 'x'),
  };
  for (const auto& bad : bad_lines) {
    // Cut to 40 characters so that the 5000-character entry does not flood a failure message.
    SCOPED_TRACE(bad.substr(0, 40));
    PondrixProcess pondrix;
    auto result = pondrix.run("echo first\n\n" + bad + "\necho not reached\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("line 3"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "first\n");
  }
}

TEST(DriverProcess, StateIsOneObjectWithFieldsByName) {
  PondrixProcess pondrix;
  // Values are given as JSON, so a string needs its quotes while a number stands bare.
  auto result = pondrix.run("set go_from 3\nset blk_nm \"2013free\"\nstate\n",
                            {"--service-url", "http://127.0.0.1:9/svc/"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Parsing the whole output at once also proves that the set commands print nothing, since parse
  // throws on text after the object.
  auto state = nlohmann::json::parse(result.out);
  EXPECT_EQ(state["_W"], 768);
  EXPECT_EQ(state["_H"], 1024);
  EXPECT_EQ(state["go_from"], 3);
  EXPECT_EQ(state["blk_nm"], "2013free");
  EXPECT_EQ(state["webservice_url"], "http://127.0.0.1:9/svc/");
  // Days run from 1 to 31 in the driver, so "35" equals no day of the month.
  EXPECT_EQ(state["store_date"], "35");
  EXPECT_TRUE(state["sd1"].is_number());
  // On a non-const object, operator[] yields null for an absent key too, so this holds whether sd2
  // is null or left out.
  EXPECT_TRUE(state["sd2"].is_null());
}

TEST(DriverProcess, TreeAndAudioAreJsonLines) {
  ChromePictures resources;
  PondrixProcess pondrix;
  // The echoed "--" separates the tree's lines from the audio's, as both are JSON objects, one to
  // a line.
  auto result = pondrix.run("tree\necho --\naudio\n", {"--resources", resources.path().string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto out = lines(result.out);
  auto marker = std::find(out.begin(), out.end(), "--");
  // This must stop the test on failure, because the second loop starts at marker + 1, which is not
  // valid past the end.
  ASSERT_NE(marker, out.end());

  bool saw_continue = false;
  for (auto it = out.begin(); it != marker; ++it) {
    auto node = nlohmann::json::parse(*it);
    for (const char* key :
         {"depth", "type", "name", "x", "y", "w", "h", "visible", "alpha", "image", "text"})
      EXPECT_TRUE(node.contains(key)) << key << " in " << *it;
    if (node["text"] == "Continue") {
      saw_continue = true;
      EXPECT_EQ(node["x"], 234);
      EXPECT_EQ(node["y"], 874);
      EXPECT_EQ(node["w"], 310);
      EXPECT_EQ(node["h"], 85);
    }
  }
  EXPECT_TRUE(saw_continue) << result.out;

  std::vector<std::string> music;
  // Events for other paths are skipped, so further sounds do not matter, but the order of the
  // music's own events does: load, then play.
  for (auto it = marker + 1; it != out.end(); ++it) {
    auto event = nlohmann::json::parse(*it);
    if (event["path"] == "music/BG_Music.mp3")
      music.push_back(event["event"].get<std::string>() + " " + event["mode"].get<std::string>());
  }
  EXPECT_EQ(music, (std::vector<std::string>{"load whole", "play whole"}));
}

TEST(DriverProcess, HelpListsEveryOption) {
  PondrixProcess pondrix;
  auto result = pondrix.run_args({"--help"});
  EXPECT_EQ(result.exit_code, 0);
  // Each name may stand anywhere in the text, so the help's order and wording can change freely.
  for (const char* option : {"--headless", "--script", "--documents", "--temp", "--resources",
                             "--service-url", "--probe-url", "--push-url", "--push-code",
                             "--site-url", "--device-token", "--platform-name", "--day", "--window",
                             "--log-level", "--uncompressed-shots", "--version", "--help"})
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
}

TEST(DriverProcess, SceneSwitchesAreLoggedAtDebugLevelOnly) {
  PondrixProcess pondrix;
  auto quiet = pondrix.run("settle\n");
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("scene: flair"), std::string::npos) << quiet.err;

  auto debug = pondrix.run("settle\n", {"--log-level", "debug"});
  EXPECT_EQ(debug.exit_code, 0) << debug.err;
  EXPECT_NE(debug.err.find("DEBUG: scene: flair\n"), std::string::npos) << debug.err;

  // An unknown level is refused as a bad option, with exit code 2, instead of falling back to a
  // default.
  auto wrong = pondrix.run("settle\n", {"--log-level", "loud"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("--log-level"), std::string::npos) << wrong.err;
}

// Uncompressed shots are for QA runs that take many: each holds the frame's bytes as they
// are (768 x 1024 x 4 and the scanlines' filter bytes), where a compressed one of the
// same intro is a fraction of that. The flag is the driver's alone.
TEST(DriverProcess, UncompressedShotsHoldTheWholeFrame) {
  PondrixProcess pondrix;
  const auto shot = [&](const std::string& name, const std::vector<std::string>& extra) {
    const auto file = pondrix.folder() / name;
    auto result = pondrix.run("settle\nshot " + file.string() + "\n", extra);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  };
  // 3,145,728 bytes of pixels and one filter byte for each of the 1024 rows make 3,146,752. It is
  // a lower bound, as a PNG's header and checksums come on top. The compressed shot must stay
  // under half, 1,573,376.
  constexpr uintmax_t kFrameBytes = 768u * 1024u * 4u + 1024u;
  EXPECT_GE(shot("stored.png", {"--uncompressed-shots"}), kFrameBytes);
  EXPECT_LT(shot("packed.png", {}), kFrameBytes / 2);

  // Without --headless the flag is refused with exit code 2, and the message names the option it
  // needs.
  auto window = pondrix.run_args({"--uncompressed-shots"});
  EXPECT_EQ(window.exit_code, 2);
  EXPECT_NE(window.err.find("--headless"), std::string::npos) << window.err;
}

TEST(DriverProcess, VersionPrintsTheProjectVersion) {
  PondrixProcess pondrix;
  auto result = pondrix.run_args({"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, std::string("pondrix ") + PONDRIX_VERSION + "\n");
}

TEST(DriverProcess, WindowModeWithoutADisplaySaysHowToRunInOneLine) {
  PondrixProcess pondrix;
  // An X11 video driver with no X server to reach: no window can open.
  auto result = pondrix.run_args({"--documents", (pondrix.folder() / "documents").string(),
                                  "--temp", (pondrix.folder() / "temp").string()},
                                 {"-u DISPLAY", "-u WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
  // The arguments are valid and only the display is lacking, hence 1 and not the 2 of a refused
  // option.
  EXPECT_EQ(result.exit_code, 1);
  // The libraries may say their own piece; the app's is one line with both ways on.
  std::vector<std::string> ours;
  // rfind with position 0 matches at the start of the line only, so a library's message that
  // mentions pondrix further on is not counted.
  for (const auto& line : lines(result.err))
    if (line.rfind("pondrix:", 0) == 0) ours.push_back(line);
  ASSERT_EQ(ours.size(), 1u) << result.err;
  EXPECT_NE(ours[0].find("xvfb-run -a scripts/run"), std::string::npos);
  EXPECT_NE(ours[0].find("pondrix --headless --script FILE"), std::string::npos);
}

}  // namespace
}  // namespace pondrix::test
