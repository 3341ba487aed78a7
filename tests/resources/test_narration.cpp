// Every built-in page that carries text is narrated. The timing file follows its format with
// the boxes in the picture's own pixels; the audio, decoded by the mixer the app plays it
// with, is neither clipped nor broken by a long silence while the page is read, and there is
// voice where the timing file says a word is spoken. The demo packages' author folders carry
// the page texts that add-package narrates.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/resources/picture_file.h"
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

// Full scale of 16-bit samples, and the levels that the checks compare against.
constexpr double kFullScale = 32768.0;
constexpr double kPeakLimitDb = -1.0;
constexpr double kQuietDb = -45.0;  // below this a stretch of audio is silence
constexpr double kVoiceDb = -40.0;  // a spoken word is louder than this on the whole
constexpr int kWindowMs = 20;
constexpr int kLongestPauseMs = 1000;

double decibels(double level) {
  return 20 * std::log10(std::max(level, 1e-9) / kFullScale);
}

struct Audio {
  std::vector<std::int16_t> samples;
  int rate = 0;

  double rms_db(int from_ms, int to_ms) const {
    const std::size_t from = index(from_ms), to = std::max(index(to_ms), from + 1);
    double sum = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
      sum += double(samples[i]) * samples[i];
    return decibels(std::sqrt(sum / static_cast<double>(to - from)));
  }
  double peak_db() const {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return decibels(peak);
  }
  int length_ms() const {
    return static_cast<int>(samples.size() * 1000 / static_cast<std::size_t>(rate));
  }
  std::size_t index(int ms) const {
    return static_cast<std::size_t>(ms) * static_cast<std::size_t>(rate) / 1000;
  }
};

class Narration : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate_, &format, &channels_), 1);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels_, 1);
  }
  void TearDown() override {
    Mix_CloseAudio();
    SDL_Quit();
  }

  // The whole file decoded into the mixer's own format.
  Audio decode(const fs::path& file) const {
    Audio audio;
    audio.rate = rate_;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
    if (chunk == nullptr) return audio;
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    audio.samples.assign(samples, samples + chunk->alen / sizeof(std::int16_t));
    Mix_FreeChunk(chunk);
    return audio;
  }

  int rate_ = 0;
  int channels_ = 0;
};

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
    const Audio audio = decode(page.stem.string() + "_voice.mp3");
    ASSERT_FALSE(audio.samples.empty());
    EXPECT_LE(audio.peak_db(), kPeakLimitDb);
    EXPECT_LE(page.words.back().end_ms, audio.length_ms());
    int quiet_ms = 0, longest = 0;
    for (int t = page.words.front().start_ms; t + kWindowMs <= page.words.back().end_ms;
         t += kWindowMs) {
      quiet_ms = audio.rms_db(t, t + kWindowMs) < kQuietDb ? quiet_ms + kWindowMs : 0;
      longest = std::max(longest, quiet_ms);
    }
    EXPECT_LE(longest, kLongestPauseMs);
  }
}

// The synthesiser's word times come from its own duration model, a little apart from the
// voice now and then (a soft "f" at a phrase's start is nearly silent), so the check counts:
// nearly every word must be voiced where its line says.
TEST_F(Narration, BuiltinWordsAreTimedWhereTheVoiceSpeaks) {
  int measured = 0, voiced = 0;
  for (const NarratedPage& page : builtin_pages()) {
    const Audio audio = decode(page.stem.string() + "_voice.mp3");
    for (const px::test::VoiceWord& w : page.words) {
      if (w.end_ms - w.start_ms < 100) continue;  // a lone "?" or "a" is too short to measure
      ++measured;
      voiced += audio.rms_db(w.start_ms, w.end_ms) > kVoiceDb;
    }
  }
  ASSERT_GT(measured, 1000);
  EXPECT_GE(voiced, measured * 98 / 100) << voiced << " of " << measured << " words voiced";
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
