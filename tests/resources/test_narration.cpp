// Every built-in page that carries text is narrated. The timing file follows its format with
// the boxes in the picture's own pixels; the audio, decoded by the mixer the app plays it
// with, is neither clipped nor broken by a long silence while the page is read, and there is
// voice where the timing file says a word is spoken; it is read at a small child's pace. The demo
// packages' author folders carry the page texts that add-package narrates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/resources/decoded_sound.h"
#include "tests/resources/picture_file.h"
#include "tests/support/reading_pace.h"
#include "tests/support/voice_timing_check.h"

namespace resource_tests {
namespace {

namespace fs = std::filesystem;

// Stems of the narrated pictures of a built-in question: the question page, its pondrixes
// (some questions have fewer than six) and the truth.
std::vector<std::string> narrated_stems(const fs::path& folder) {
  std::vector<std::string> stems = {"home", "truth1"};
  for (int k = 1; fs::exists(folder / ("pdx" + std::to_string(k) + ".png")); ++k) {
    stems.push_back("pdx" + std::to_string(k));
  }
  return stems;
}

constexpr double kPeakLimitDb = -1.0;
constexpr double kQuietDb = -45.0;  // below this a stretch of audio is silence
constexpr double kVoiceDb = -40.0;  // a spoken word is louder than this on the whole
constexpr int kWindowMs = 20;
// The pause made between passages (0.8 s) with the quiet ends of the words either side.
constexpr int kLongestPauseMs = 1200;

using Narration = MixerTest;

struct NarratedPage {
  fs::path stem;
  std::vector<px::test::VoiceWord> words;
};

// Every built-in narrated page with its words, read as the format asks.
std::vector<NarratedPage> builtin_pages() {
  std::vector<NarratedPage> pages;
  for (const char* name : kBuiltinFolders) {
    const fs::path folder = kResources / "Free Ch Img" / name;
    EXPECT_TRUE(fs::exists(folder / "pdx1.png")) << folder;
    for (const std::string& stem : narrated_stems(folder)) {
      const fs::path base = folder / stem;
      SCOPED_TRACE(base.string());
      const auto picture = read_picture(base.string() + ".png");
      EXPECT_TRUE(picture.has_value());
      EXPECT_TRUE(fs::exists(base.string() + "_voice.mp3"));
      if (!picture) continue;
      auto timing = px::test::read_voice_timing(read_text(base.string() + "_voice.txt"),
                                                picture->width, picture->height);
      if (const auto* why = std::get_if<std::string>(&timing)) {
        ADD_FAILURE() << *why;
        continue;
      }
      pages.push_back({base, std::get<std::vector<px::test::VoiceWord>>(std::move(timing))});
    }
  }
  return pages;
}

TEST_F(Narration, EveryBuiltinPageWithTextHasAudioAndAValidTimingFile) {
  std::size_t narrated = 0;
  for (const char* name : kBuiltinFolders) {
    narrated += narrated_stems(kResources / "Free Ch Img" / name).size();
  }
  EXPECT_EQ(builtin_pages().size(), narrated);
}

TEST_F(Narration, BuiltinSpeechIsNotClippedAndHasNoLongSilenceWhileAPageIsRead) {
  for (const NarratedPage& page : builtin_pages()) {
    SCOPED_TRACE(page.stem.string());
    const DecodedSound audio = decode(page.stem.string() + "_voice.mp3");
    ASSERT_FALSE(audio.samples.empty());
    EXPECT_LE(audio.peak_db(), kPeakLimitDb);
    EXPECT_LE(page.words.back().end_ms, audio.length_ms());
    int quiet_ms = 0, longest = 0, longest_end = 0;
    for (int t = page.words.front().start_ms; t + kWindowMs <= page.words.back().end_ms;
         t += kWindowMs) {
      quiet_ms = audio.rms_db(t, t + kWindowMs) < kQuietDb ? quiet_ms + kWindowMs : 0;
      if (quiet_ms > longest) longest_end = t + kWindowMs;
      longest = std::max(longest, quiet_ms);
    }
    EXPECT_LE(longest, kLongestPauseMs) << "silent until " << longest_end << " ms";
  }
}

// The synthesiser's word times come from its own duration model, a little apart from the
// voice now and then (a soft "f" at a phrase's start is nearly silent), so the check counts:
// nearly every word must be voiced where its line says.
TEST_F(Narration, BuiltinWordsAreTimedWhereTheVoiceSpeaks) {
  int measured = 0, voiced = 0;
  for (const NarratedPage& page : builtin_pages()) {
    const DecodedSound audio = decode(page.stem.string() + "_voice.mp3");
    for (const px::test::VoiceWord& w : page.words) {
      if (w.end_ms - w.start_ms < 100) continue;  // a lone "?" or "a" is too short to measure
      ++measured;
      voiced += audio.rms_db(w.start_ms, w.end_ms) > kVoiceDb;
    }
  }
  ASSERT_GT(measured, 1000);
  EXPECT_GE(voiced, measured * 98 / 100) << voiced << " of " << measured << " words voiced";
}

// A small child's pace on every page, the short question as the long truth, with a clear
// pause between one sentence and the next.
TEST_F(Narration, BuiltinPagesAreReadAtAChildsPaceWithAPauseBetweenSentences) {
  for (const NarratedPage& page : builtin_pages()) {
    SCOPED_TRACE(page.stem.string());
    const double pace = px::test::words_a_minute(page.words);
    EXPECT_GE(pace, px::test::kChildPaceFrom);
    EXPECT_LE(pace, px::test::kChildPaceTo);
    const auto pause = px::test::shortest_sentence_pause_ms(page.words);
    if (pause) {
      EXPECT_GE(*pause, px::test::kClearSentencePauseMs);
    }
  }
}

// Each non-blank line of a page text: four whole numbers, a box inside the picture, and text.
void expect_page_text(const fs::path& file, int width, int height) {
  SCOPED_TRACE(file.string());
  const std::string text = read_text(file);
  ASSERT_FALSE(text.empty());
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends with a line end";
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    int x = -1, y = -1, w = -1, h = -1, used = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %n", &x, &y, &w, &h, &used), 4) << line;
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_LE(x + w, width) << line;
    EXPECT_LE(y + h, height) << line;
    EXPECT_LT(static_cast<std::size_t>(used), line.size()) << "a box without text: " << line;
    ++lines;
  }
  EXPECT_GT(lines, 0u);
}

TEST(DemoNarration, EveryDemoPageHasItsPageText) {
  for (const char* name : {"sea", "sky"}) {
    for (int n = 1; n <= 3; ++n) {
      const fs::path dir = kDemoPackages / name / ("q" + std::to_string(n));
      expect_page_text(dir / "question_words.txt", 768, 924);
      for (int k = 1; k <= 6; ++k) {
        expect_page_text(dir / ("pondrix" + std::to_string(k) + "_words.txt"), 768, 824);
      }
      expect_page_text(dir / "truth_words.txt", 768, 5000);
    }
  }
}

}  // namespace
}  // namespace resource_tests
