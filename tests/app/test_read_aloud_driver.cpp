// Read-aloud as the headless driver shows it, through the real binary: with the setting
// stored on, the question page's narration appears in `audio` as a voice, the marker in
// `tree` lies on the word spoken at each wait, the replay button starts it over and
// leaving the page stops it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "tests/app/pondrix_process.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

// The words of the Zebra's question in home.png's pixels (drawn at its own size from
// y 25); a pause lies between 1600 and 1800.
constexpr const char* kTiming =
    "pondrix-voice 1\n"
    "0 400 60 92 174 70 Why\n"
    "400 800 248 92 179 70 does\n"
    "800 1000 441 92 49 70 a\n"
    "1000 1600 503 92 209 70 zebra\n"
    "1800 2300 133 188 175 90 have\n";

// The script's answers, split at its `echo` lines: what came after each echo, by its text.
std::map<std::string, std::vector<std::string>> sections(const std::string& out) {
  std::map<std::string, std::vector<std::string>> by_mark;
  std::string mark;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("at ", 0) == 0) {
      mark = line;
      continue;
    }
    by_mark[mark].push_back(line);
  }
  return by_mark;
}

// The marker in a `tree` answer as "x,y wxh", "hidden" or "none".
std::string marker(const std::vector<std::string>& tree) {
  for (const auto& line : tree) {
    if (line.empty() || line.front() != '{') continue;
    const auto node = nlohmann::json::parse(line);
    if (node["name"] != "read_aloud_marker") continue;
    if (!node["visible"].get<bool>()) return "hidden";
    auto whole = [&](const char* key) {
      return std::to_string(std::lround(node[key].get<double>()));
    };
    return whole("x") + "," + whole("y") + " " + whole("w") + "x" + whole("h");
  }
  return "none";
}

// The voice's `audio` lines as "event path".
std::vector<std::string> voice(const std::vector<std::string>& audio) {
  std::vector<std::string> out;
  for (const auto& line : audio) {
    if (line.empty() || line.front() != '{') continue;
    const auto event = nlohmann::json::parse(line);
    if (event["mode"] == "voice")
      out.push_back(event["event"].get<std::string>() + " " + event["path"].get<std::string>());
  }
  return out;
}

TEST(ReadAloudDriver, AudioAndTreeFollowTheTimingFile) {
  ResourcesWithout resources({});
  const fs::path zebra = resources.path() / "Free Ch Img/Zebra";
  std::ofstream(zebra / "home_voice.txt", std::ios::binary) << kTiming;
  fs::copy_file(build_resources_dir() / "sound/Claps.mp3", zebra / "home_voice.mp3");
  PondrixProcess pondrix;
  std::ofstream(pondrix.folder() / "documents/read_aloud.txt") << "on\n";

  const auto result = pondrix.run(
      "set blk_nm \"2013free\"\n"
      "set sel_dr_nm \"Free Ch Img/Zebra/\"\n"
      "audio\n"
      "go page1st\n"
      "echo at 0\naudio\n"
      "wait 200\necho at 200\ntree\n"
      "wait 1100\necho at 1300\ntree\n"
      "wait 400\necho at 1700\ntree\n"
      "wait 350\necho at 2050\ntree\n"
      "tap 309 974\necho at replay\naudio\n"
      "wait 600\necho at replay 600\ntree\n"
      "drag 600 500 200 500\necho at left\naudio\nscene\n",
      {"--resources", resources.path().string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto answers = sections(result.out);

  const std::string sound = "Free Ch Img/Zebra/home_voice.mp3";
  EXPECT_EQ(voice(answers["at 0"]), (std::vector<std::string>{"load " + sound, "play " + sound}));
  EXPECT_EQ(marker(answers["at 200"]), "56,113 182x78");
  EXPECT_EQ(marker(answers["at 1300"]), "499,113 217x78");
  EXPECT_EQ(marker(answers["at 1700"]), "hidden");
  EXPECT_EQ(marker(answers["at 2050"]), "129,209 183x98");
  EXPECT_EQ(voice(answers["at replay"]),
            (std::vector<std::string>{"stop " + sound, "play " + sound}));
  EXPECT_EQ(marker(answers["at replay 600"]), "244,113 187x78");
  EXPECT_EQ(voice(answers["at left"]), std::vector<std::string>{"stop " + sound});
  EXPECT_EQ(answers["at left"].back(), "quespage");
}

}  // namespace
}  // namespace pondrix::test
