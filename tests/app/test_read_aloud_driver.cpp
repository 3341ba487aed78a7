// Read-aloud as the headless driver shows it, through the real binary: with the setting
// stored on, the question page's narration appears in `audio` as a voice, the marker in
// `tree` lies on the word spoken at each wait, the replay button starts it over and
// leaving the page stops it. Every built-in question is read so over its own narration:
// the question page, a pondrix page and the truth page follow their committed timing files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "shell/grown_up_task.h"
#include "shell/settings.h"
#include "tests/app/pondrix_process.h"
#include "tests/support/grown_up_gate_steps.h"
#include "tests/support/narration_checks.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGateSeed = 5;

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
  // The first pondrix, which the page leads to, as without narration: only the question's
  // voice is heard.
  ResourcesWithout resources(
      {"Free Ch Img/Zebra/pdx1_voice.mp3", "Free Ch Img/Zebra/pdx1_voice.txt"});
  std::ofstream(resources.own("Free Ch Img/Zebra/home_voice.txt"), std::ios::binary) << kTiming;
  fs::copy_file(build_resources_dir() / "sound/Claps.mp3",
                resources.own("Free Ch Img/Zebra/home_voice.mp3"));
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

// The music's volume lines of an `audio` answer as "gain in ms".
std::vector<std::string> music_volumes(const std::vector<std::string>& audio) {
  std::vector<std::string> out;
  for (const auto& line : audio) {
    if (line.empty() || line.front() != '{') continue;
    const auto event = nlohmann::json::parse(line);
    if (event["path"] == "music/BG_Music.mp3" && event["event"] == "volume")
      out.push_back(event["gain"].dump() + " in " + event["ms"].dump());
  }
  return out;
}

// The built-in questions over their own narration ---------------------------------------

using px::test::Bounds;
using px::test::Checkpoint;
using px::test::PixelSize;
using px::test::VoiceWord;

Bounds bounds_of(const nlohmann::json& node) {
  return {node["x"].get<double>(), node["y"].get<double>(), node["w"].get<double>(),
          node["h"].get<double>()};
}

// The marker and the picture it lies on, from a `tree` answer. The marker is put just
// above its picture, so the picture is the line before it.
struct MarkedPicture {
  std::string picture;  // as the screen asked for it
  Bounds drawn;
  std::optional<Bounds> marker;  // none while no word is spoken
};

std::optional<MarkedPicture> marked_picture(const std::vector<std::string>& tree) {
  nlohmann::json before;
  for (const auto& line : tree) {
    if (line.empty() || line.front() != '{') continue;
    auto node = nlohmann::json::parse(line);
    if (node["name"] != "read_aloud_marker") {
      before = std::move(node);
      continue;
    }
    if (!before.is_object() || !before["image"].is_string()) return std::nullopt;
    MarkedPicture found{before["image"].get<std::string>(), bounds_of(before), std::nullopt};
    if (node["visible"].get<bool>()) found.marker = bounds_of(node);
    return found;
  }
  return std::nullopt;
}

// One narrated page of a built-in question, as the script reads it.
struct NarratedPage {
  std::string scene;
  std::string stem;  // the picture's, e.g. "pdx3"
  PixelSize pixels;
  std::vector<VoiceWord> words;
  std::vector<Checkpoint> checks;
};

NarratedPage narrated_page(const fs::path& folder, const std::string& scene,
                           const std::string& stem, int before_ms) {
  NarratedPage page{scene, stem, px::test::png_size(folder / (stem + ".png")), {}, {}};
  std::ifstream in(folder / (stem + "_voice.txt"), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  auto timing = px::test::read_voice_timing(text, page.pixels.w, page.pixels.h);
  if (const auto* why = std::get_if<std::string>(&timing)) {
    ADD_FAILURE() << folder / stem << ": " << *why;
    return page;
  }
  page.words = std::get<std::vector<VoiceWord>>(std::move(timing));
  page.checks = px::test::checkpoints(page.words, before_ms);
  return page;
}

// The script's part for one page: open it, then a `tree` at each checked time.
std::string read_page(const NarratedPage& page) {
  std::string script = "go " + page.scene + "\necho at " + page.stem + " start\naudio\n";
  int now = 0;
  for (std::size_t i = 0; i < page.checks.size(); ++i) {
    script += "wait " + std::to_string(page.checks[i].t - now) + "\n";
    script += "echo at " + page.stem + " " + std::to_string(i) + "\ntree\n";
    now = page.checks[i].t;
  }
  return script;
}

void expect_marker(const std::vector<std::string>& tree, const std::string& picture,
                   const NarratedPage& page, const Checkpoint& check) {
  SCOPED_TRACE(std::to_string(check.t) + " ms, " + (check.word ? check.word->word : "a pause"));
  const auto marked = marked_picture(tree);
  ASSERT_TRUE(marked) << "no marker above a picture";
  EXPECT_EQ(marked->picture, picture);
  if (!check.word) {
    EXPECT_FALSE(marked->marker) << "the marker shows between words";
    return;
  }
  ASSERT_TRUE(marked->marker) << "the marker is hidden";
  const Bounds want = px::test::marker_for(*check.word, marked->drawn, page.pixels);
  EXPECT_NEAR(marked->marker->x, want.x, 1);
  EXPECT_NEAR(marked->marker->y, want.y, 1);
  EXPECT_NEAR(marked->marker->w, want.w, 1);
  EXPECT_NEAR(marked->marker->h, want.h, 1);
}

// The built-in questions: folders with a question page, by name.
std::vector<std::string> builtin_questions() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(build_resources_dir() / "Free Ch Img"))
    if (fs::exists(entry.path() / "home.png")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadAloudDriver, BuiltinPagesFollowTheirCommittedNarration) {
  const auto questions = builtin_questions();
  ASSERT_FALSE(questions.empty());
  for (const std::string& name : questions) {
    SCOPED_TRACE(name);
    const std::string folder = "Free Ch Img/" + name + "/";
    const fs::path dir = build_resources_dir() / folder;
    int last = 0;
    while (fs::exists(dir / ("pdx" + std::to_string(last + 1) + ".png"))) ++last;
    ASSERT_GT(last, 0);
    // The question page moves on after four seconds; its checks keep clear of that.
    const NarratedPage pages[] = {
        narrated_page(dir, "page1st", "home", 4000 - px::test::kFrameSlackMs),
        narrated_page(dir, "quespage", "pdx" + std::to_string(last),
                      std::numeric_limits<int>::max()),
        narrated_page(dir, "truthpage2", "truth1", std::numeric_limits<int>::max()),
    };
    std::string script = "set blk_nm \"2013free\"\nset sel_dr_nm \"" + folder + "\"\naudio\n";
    for (const NarratedPage& page : pages) {
      ASSERT_GE(page.checks.size(), 3u) << page.stem << " has too few words to check";
      if (page.scene == "quespage") script += "set scr_coun " + std::to_string(last) + "\n";
      script += read_page(page);
    }
    script += "go main_index\necho at end\naudio\n";

    PondrixProcess pondrix;
    std::ofstream(pondrix.folder() / "documents/read_aloud.txt") << "on\n";
    const auto result = pondrix.run(script, {"--resources", build_resources_dir().string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    auto answers = sections(result.out);

    std::string before;  // the voice of the page before
    for (const NarratedPage& page : pages) {
      SCOPED_TRACE(page.stem);
      const std::string sound = folder + page.stem + "_voice.mp3";
      std::vector<std::string> events;
      if (!before.empty()) events.push_back("stop " + before);
      events.insert(events.end(), {"load " + sound, "play " + sound});
      EXPECT_EQ(voice(answers["at " + page.stem + " start"]), events);
      for (std::size_t i = 0; i < page.checks.size(); ++i)
        expect_marker(answers["at " + page.stem + " " + std::to_string(i)],
                      folder + page.stem + ".png", page, page.checks[i]);
      before = sound;
    }
    EXPECT_EQ(voice(answers["at end"]), std::vector<std::string>{"stop " + before});
  }
}

// A pre-reader's road through the real binary over the Zebra's committed narration. With
// the setting off the question page is read by "read to me" only, the music steps back under
// the voice and comes up after it, and the page waits for the reading before it moves on.
// With the setting on the truth, three times taller than the screen, keeps every spoken word
// in view above the footer.
TEST(ReadAloudDriver, ReadToMeAndTheReadingPagesFollowTheVoice) {
  const std::string folder = "Free Ch Img/Zebra/";
  const fs::path dir = build_resources_dir() / folder;
  const NarratedPage question = narrated_page(dir, "page1st", "home", 4000);
  const NarratedPage truth =
      narrated_page(dir, "truthpage2", "truth1", std::numeric_limits<int>::max());
  ASSERT_FALSE(question.words.empty());
  ASSERT_GT(truth.words.size(), 50u);
  const int question_ends = question.words.back().end_ms;
  ASSERT_LT(question_ends, 4000);

  std::string script =
      "set blk_nm \"2013free\"\nset sel_dr_nm \"" + folder +
      "\"\naudio\ngo page1st\necho at question\ntree\necho at question audio\naudio\n"
      "wait 3000\ntap 309 974\necho at tapped\naudio\n"
      "wait 1500\necho at 4.5 s\nscene\n" +
      // 600 ms after the last word of the reading begun at 3 s, and a little.
      "wait " + std::to_string(question_ends + 600 + 200 - 1500) +
      "\necho at heard\naudio\nscene\n"
      // Read-aloud on, through the grown-ups' gate.
      "go info_page\ntap 55 48\n" +
      grown_up_gate_lines(GrownUpTasks(kGateSeed).next().answer()) + "go truthpage2\n";
  // The middle of every fourth word long enough to stand clear of the frame's step.
  std::vector<int> checked;
  for (std::size_t i = 0; i < truth.words.size(); i += 4) {
    const VoiceWord& w = truth.words[i];
    if (w.end_ms - w.start_ms >= 2 * px::test::kFrameSlackMs + 40)
      checked.push_back((w.start_ms + w.end_ms) / 2);
  }
  int now = 0;
  for (int t : checked) {
    script +=
        "wait " + std::to_string(t - now) + "\necho at truth " + std::to_string(t) + "\ntree\n";
    now = t;
  }
  PondrixProcess pondrix;
  const auto result = pondrix.run(script, {"--resources", build_resources_dir().string(),
                                           "--gate-seed", std::to_string(kGateSeed)});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto answers = sections(result.out);

  const std::string sound = folder + "home_voice.mp3";
  EXPECT_EQ(marker(answers["at question"]), "none");
  EXPECT_NE(std::find_if(answers["at question"].begin(), answers["at question"].end(),
                         [](const std::string& line) {
                           return line.find("\"replay_button\"") != std::string::npos &&
                                  line.find("\"visible\":true") != std::string::npos;
                         }),
            answers["at question"].end())
      << "no \"read to me\" button with the setting off";
  EXPECT_EQ(voice(answers["at question audio"]), std::vector<std::string>{});
  EXPECT_EQ(voice(answers["at tapped"]),
            (std::vector<std::string>{"load " + sound, "play " + sound}));
  EXPECT_EQ(music_volumes(answers["at tapped"]), std::vector<std::string>{"0.25 in 100"});
  EXPECT_EQ(answers["at 4.5 s"].back(), "page1st");
  EXPECT_EQ(music_volumes(answers["at heard"]), std::vector<std::string>{"1.0 in 300"});
  EXPECT_EQ(answers["at heard"].back(), "quespage");

  for (int t : checked) {
    SCOPED_TRACE("truth at " + std::to_string(t) + " ms");
    const auto marked = marked_picture(answers["at truth " + std::to_string(t)]);
    ASSERT_TRUE(marked);
    ASSERT_TRUE(marked->marker) << "no word marked";
    EXPECT_GE(marked->marker->y, 0);
    EXPECT_LE(marked->marker->y + marked->marker->h, 924) << "the spoken word is off screen";
  }
}

}  // namespace
}  // namespace pondrix::test
