// Read-aloud on the reading pages: with the setting on, a page with a narration plays it
// as a voice and a marker follows the spoken word on the frame clock; leaving the page
// stops it, the replay button starts it over, the music's mute leaves it alone and the
// music steps back under it, and a page without a good narration works as it always did.
// With the setting off the replay button reads a page once a tap.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/reading/read_aloud_fixture.h"

namespace pondrix::test {
namespace {

using Events = std::vector<std::string>;

const std::string kQuestionVoice = std::string(kZebra) + "home_voice.mp3";

struct MarkerAt {
  int64_t t;
  const char* bounds;
};

// Mid-word times of the zebra question, the pause between its lines and its end.
const MarkerAt kZebraMarkers[] = {
    {200, "56,113 182x78"},   {600, "244,113 187x78"}, {900, "437,113 57x78"},
    {1300, "499,113 217x78"}, {1700, "hidden"},        {2050, "129,209 183x98"},
    {2650, "320,209 263x98"}, {3200, "590,209 49x98"}, {3600, "hidden"},
};

class ReadAloud : public ReadAloudTest {};

TEST_F(ReadAloud, QuestionPageReadsItsNarrationWithTheMarkerOnTheSpokenWord) {
  write_builtin_voice("home", kZebraQuestionTiming);
  read_aloud(true);
  h().take_audio_events();
  open_builtin("page1st");
  const int64_t entered = h().backend().now_ms();

  EXPECT_EQ(voice_events(), (Events{"load " + kQuestionVoice, "play " + kQuestionVoice}));
  EXPECT_TRUE(replay_shown());
  for (const MarkerAt& at : kZebraMarkers) {
    SCOPED_TRACE(at.t);
    advance_to(entered, at.t);
    EXPECT_EQ(marker(), at.bounds);
  }
  EXPECT_EQ(voice_events(), Events{});

  // The page's own four seconds still lead on; leaving silences the voice.
  advance_to(entered, 4100);
  EXPECT_EQ(h().scene(), "quespage");
  EXPECT_EQ(voice_events(), Events{"stop " + kQuestionVoice});
}

TEST_F(ReadAloud, ReplayStartsTheNarrationOverFromItsFirstWord) {
  write_builtin_voice("home", kZebraQuestionTiming);
  read_aloud(true);
  open_builtin("page1st");
  const int64_t entered = h().backend().now_ms();
  advance_to(entered, 1300);
  ASSERT_EQ(marker(), "499,113 217x78");
  voice_events();

  ASSERT_TRUE(h().tap_name("replay_button"));
  const int64_t replayed = h().backend().now_ms();
  EXPECT_EQ(voice_events(), (Events{"stop " + kQuestionVoice, "play " + kQuestionVoice}));
  advance_to(replayed, 200);
  EXPECT_EQ(marker(), "56,113 182x78");
  advance_to(replayed, 600);
  EXPECT_EQ(marker(), "244,113 187x78");
}

TEST_F(ReadAloud, PondrixPagesReadTheirOwnNarrationAndAPageChangeStopsTheOneBefore) {
  // Pondrix 1's words lie on the picture drawn 718x824 with its top-left at 25,0.
  write_builtin_voice("pdx1",
                      "pondrix-voice 1\n0 500 100 700 200 60 One\n500 900 320 700 100 60 two\n");
  write_builtin_voice("pdx2", "pondrix-voice 1\n0 700 10 20 300 80 Stripes\n");
  const std::string first = std::string(kZebra) + "pdx1_voice.mp3";
  const std::string second = std::string(kZebra) + "pdx2_voice.mp3";
  read_aloud(true);
  open_builtin("quespage", 1);
  const int64_t entered = h().backend().now_ms();
  EXPECT_EQ(voice_events(), (Events{"load " + first, "play " + first}));
  advance_to(entered, 250);
  EXPECT_EQ(marker(), "121,696 208x68");
  advance_to(entered, 700);
  EXPECT_EQ(marker(), "341,696 108x68");

  // The clouds still land on their own clock: the red one moves on, with its clap.
  advance_to(entered, 1100);
  h().take_audio_events();
  h().tap(121, 884);
  const int64_t second_shown = h().backend().now_ms();
  const auto events = h().take_audio_events();
  Events voice;
  bool clapped = false;
  for (const auto& e : events) {
    if (e.mode == "voice") voice.push_back(e.event + " " + e.path);
    clapped = clapped || e.path == "sound/Claps.mp3";
  }
  EXPECT_TRUE(clapped);
  EXPECT_EQ(voice, (Events{"stop " + first, "load " + second, "play " + second}));
  advance_to(second_shown, 300);
  EXPECT_EQ(marker(), "31,16 308x88");
  EXPECT_TRUE(replay_shown());

  // Pondrix 3 has no narration: no marker, no replay button, and the voice is stopped.
  ASSERT_TRUE(h().tap_name("forward_button"));
  EXPECT_EQ(voice_events(), Events{"stop " + second});
  EXPECT_EQ(marker(), "none");
  EXPECT_FALSE(replay_shown());
}

TEST_F(ReadAloud, TheMusicsMuteLeavesTheVoiceAloneAndTheSettingOffSilencesIt) {
  write_builtin_voice("pdx1", "pondrix-voice 1\n0 3000 100 700 200 60 One\n");
  read_aloud(true);
  open_builtin("quespage", 1);
  voice_events();
  ASSERT_EQ(h().state().sou, 1);
  h().tap(212, 974);  // the pager's sound toggle
  ASSERT_EQ(h().state().sou, 0);
  h().advance(500);
  EXPECT_EQ(voice_events(), Events{});
  EXPECT_EQ(marker(), "121,696 208x68");

  read_aloud(false);
  open_builtin("quespage", 1);
  // Only the page left falls silent; the new one is not read by itself.
  EXPECT_EQ(voice_events(), Events{"stop " + std::string(kZebra) + "pdx1_voice.mp3"});
  EXPECT_EQ(marker(), "none");
}

// With the setting off a child who cannot read still hears any page: the page with a
// narration shows its "read to me" button, and a tap reads it once, marker and all.
TEST_F(ReadAloud, WithTheSettingOffEveryNarratedPageIsReadOnceATap) {
  const struct {
    const char* scene;
    const char* stem;
    const char* timing;
    const char* first_word;  // the marker 100 ms after the tap
  } pages[] = {
      {"page1st", "home", "pondrix-voice 1\n0 400 60 92 174 70 Why\n400 800 248 92 179 70 does\n",
       "56,113 182x78"},
      {"quespage", "pdx1",
       "pondrix-voice 1\n0 500 100 700 200 60 One\n500 900 320 700 100 60 two\n", "121,696 208x68"},
      {"truthpage2", "truth1", "pondrix-voice 1\n0 900 20 30 100 20 Zebras\n", "16,26 108x28"},
  };
  read_aloud(false);
  Events left;  // the page before falls silent as the next one opens
  for (const auto& page : pages) {
    SCOPED_TRACE(page.scene);
    write_builtin_voice(page.stem, page.timing);
    const std::string sound = std::string(kZebra) + page.stem + "_voice.mp3";
    open_builtin(page.scene);
    h().advance(500);
    EXPECT_EQ(voice_events(), left);
    EXPECT_EQ(marker(), "none");
    ASSERT_TRUE(replay_shown());

    ASSERT_TRUE(h().tap_name("replay_button"));
    const int64_t tapped = h().backend().now_ms();
    EXPECT_EQ(voice_events(), (Events{"load " + sound, "play " + sound}));
    advance_to(tapped, 100);
    EXPECT_EQ(marker(), page.first_word);
    // Once: past its last word the page is quiet and stays so.
    advance_to(tapped, 2000);
    EXPECT_EQ(h().scene(), page.scene);
    EXPECT_EQ(marker(), "hidden");
    EXPECT_EQ(voice_events(), Events{});
    EXPECT_TRUE(replay_shown());
    left = {"stop " + sound};
  }
}

// The music steps back while a page is read (12 dB down at once) and comes back over 300 ms
// as its last word ends; a reading begun again lowers it again.
TEST_F(ReadAloud, TheMusicIsLoweredWhileAPageIsReadAndComesBackAfterIt) {
  write_builtin_voice("pdx1",
                      "pondrix-voice 1\n0 500 100 700 200 60 One\n500 900 320 700 100 60 two\n");
  read_aloud(true);
  h().take_audio_events();
  open_builtin("quespage", 1);
  const int64_t entered = h().backend().now_ms();
  advance_to(entered, 1500);
  ASSERT_TRUE(h().tap_name("replay_button"));
  const int64_t replayed = h().backend().now_ms();
  advance_to(replayed, 500);
  ASSERT_TRUE(h().tap_name("replay_button"));  // again, while it reads
  const int64_t again = h().backend().now_ms();
  advance_to(again, 1500);

  std::vector<std::string> music;
  for (const auto& e : h().take_audio_events())
    if (e.path == "music/BG_Music.mp3" && e.gain)
      music.push_back(std::to_string(e.t) + " " + std::to_string(*e.gain).substr(0, 4) + " in " +
                      std::to_string(e.fade_ms));
  const auto at = [](int64_t t, const char* gain, int ms) {
    return std::to_string(t) + " " + gain + " in " + std::to_string(ms);
  };
  EXPECT_EQ(music,
            (std::vector<std::string>{at(entered, "0.25", 100), at(entered + 900, "1.00", 300),
                                      at(replayed, "0.25", 100), at(again + 900, "1.00", 300)}));
}

// The question page's four seconds never cut its own reading short: while it is read (by
// the setting, or by a tap on "read to me", again during the wait too) the page waits until
// 600 ms after the last word.
TEST_F(ReadAloud, TheQuestionPageWaitsForItsReadingToEndBeforeItMovesOn) {
  // Read slowly, the question lasts 5 s.
  write_builtin_voice("home",
                      "pondrix-voice 1\n0 2000 60 92 174 70 Why\n2000 5000 248 92 179 70 does\n");
  const struct {
    const char* what;
    bool setting;
    std::optional<int64_t> tap;  // ms after entry
  } cases[] = {
      {"read by the setting", true, std::nullopt},
      {"read by a tap at 3.5 s", false, 3500},
      {"read again in the wait after it", true, 5300},
      {"not read", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    read_aloud(c.setting);
    open_builtin("page1st");
    const int64_t entered = h().backend().now_ms();
    int64_t stays_until = entered + 3950, gone_by = entered + 4050;  // as without narration
    if (c.setting) {
      stays_until = entered + 5550;
      gone_by = entered + 5650;
    }
    if (c.tap) {
      advance_to(entered, *c.tap);
      ASSERT_TRUE(h().tap_name("replay_button"));
      const int64_t read_from = h().backend().now_ms();
      stays_until = read_from + 5550;
      gone_by = read_from + 5650;
    }
    h().advance(stays_until - h().backend().now_ms());
    EXPECT_EQ(h().scene(), "page1st");
    h().advance(gone_by - h().backend().now_ms());
    EXPECT_EQ(h().scene(), "quespage");
    h().finish_slide();
  }
}

TEST_F(ReadAloud, ABadNarrationGivesThePageAsWithoutOne) {
  const struct {
    const char* what;
    std::string timing;
    bool sound = true;
  } cases[] = {
      {"no sound file", kZebraQuestionTiming, false},
      {"no header", "0 400 60 80 140 70 Why\n"},
      {"a box past the picture's bottom", "pondrix-voice 1\n0 400 60 850 140 70 Why\n"},
      {"starts going back",
       "pondrix-voice 1\n400 800 60 80 140 70 Why\n0 300 220 80 130 70 does\n"},
      {"a tab in a word", "pondrix-voice 1\n0 400 60 80 140 70 Wh\ty\n"},
      {"a number that is not one", "pondrix-voice 1\n0 4x0 60 80 140 70 Why\n"},
  };
  read_aloud(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_builtin_voice("home", c.timing);
    if (!c.sound)
      std::filesystem::remove(h().platform().files().path(px::Root::resources, kQuestionVoice));
    h().take_audio_events();
    open_builtin("page1st");
    const int64_t entered = h().backend().now_ms();
    EXPECT_EQ(voice_events(), Events{});
    EXPECT_EQ(marker(), "none");
    EXPECT_FALSE(replay_shown());
    EXPECT_TRUE(h().find_name("question_picture"));
    advance_to(entered, 4100);
    EXPECT_EQ(h().scene(), "quespage");
  }
}

// A downloaded question's pictures are drawn larger than their pixels: the marker is
// scaled with them, and on the truth page it scrolls with the truth.
class DownloadedReadAloud : public ReadAloudTest {
 protected:
  void SetUp() override {
    const auto folder = h().documents() / "animals_pdx3";
    px::test::write_png((folder / "3lp.png").string(), 384, 462);              // drawn 768x924
    px::test::write_png((folder / "3dx1.png").string(), 384, 412);             // drawn 768x824
    px::test::write_jpeg_header((folder / "3truth.jpg").string(), 384, 2500);  // 768x5000
    write_voice(h().documents(), "animals_pdx3/", "question",
                "pondrix-voice 1\n0 1000 10 20 50 30 Why\n");
    write_voice(h().documents(), "animals_pdx3/", "pondrix1",
                "pondrix-voice 1\n0 1000 300 400 40 10 Two\n");
    write_voice(h().documents(), "animals_pdx3/", "truth",
                "pondrix-voice 1\n0 900 20 30 100 20 Zebras\n900 2000 100 1000 200 40 stripes\n");
    read_aloud(true);
    h().state().blk_nm = "animals";
    h().state().question_index = 3;
    h().state().que_count = 8;
  }
};

TEST_F(DownloadedReadAloud, MarkersAreScaledWithThePicturesAsDrawn) {
  h().go("page1st");
  EXPECT_EQ(voice_events(), (Events{"load animals_pdx3/question_voice.mp3",
                                    "play animals_pdx3/question_voice.mp3"}));
  h().advance(100);
  EXPECT_EQ(marker(), "16,36 108x68");

  h().state().scr_coun = 2;
  h().go("quespage");
  EXPECT_EQ(voice_events(),
            (Events{"stop animals_pdx3/question_voice.mp3", "load animals_pdx3/pondrix1_voice.mp3",
                    "play animals_pdx3/pondrix1_voice.mp3"}));
  h().advance(100);
  EXPECT_EQ(marker(), "596,796 88x28");
}

TEST_F(DownloadedReadAloud, TheTruthPagesMarkerScrollsWithTheTruth) {
  h().go("truthpage2");
  const int64_t entered = h().backend().now_ms();
  EXPECT_EQ(voice_events(),
            (Events{"load animals_pdx3/truth_voice.mp3", "play animals_pdx3/truth_voice.mp3"}));
  EXPECT_TRUE(replay_shown());
  advance_to(entered, 300);
  EXPECT_EQ(marker(), "36,56 208x48");

  auto area = std::dynamic_pointer_cast<px::ScrollView>(h().find_name("truth_scroll"));
  ASSERT_TRUE(area);
  area->scroll_to(1500);
  advance_to(entered, 1200);
  EXPECT_EQ(marker(), "196,496 408x88");

  // The forward button ends the question: the voice stops as the page goes.
  voice_events();
  ASSERT_TRUE(h().tap_name("forward_button"));
  EXPECT_EQ(voice_events(), Events{"stop animals_pdx3/truth_voice.mp3"});
}

TEST_F(DownloadedReadAloud, AWordAtThePicturesEdgeKeepsItsMarkerOnThePicture) {
  write_voice(h().documents(), "animals_pdx3/", "truth",
              "pondrix-voice 1\n0 900 0 2480 384 20 The end\n");
  h().go("truthpage2");
  h().advance(100);
  // In the truth's own units: the page has scrolled down to it.
  auto node = h().find_name("read_aloud_marker");
  ASSERT_TRUE(node);
  EXPECT_EQ(std::to_string(std::lround(node->x)) + "," + std::to_string(std::lround(node->y)) +
                " " + std::to_string(std::lround(node->width)) + "x" +
                std::to_string(std::lround(node->height)),
            "0,4956 768x44");
  auto area = std::dynamic_pointer_cast<px::ScrollView>(h().find_name("truth_scroll"));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->max_scroll(), 5000 + 30 - 924) << "the truth scrolls no further than without";
}

}  // namespace
}  // namespace pondrix::test
