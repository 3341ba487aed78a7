// The narration timing file reader: a good file reads word by word, and every file that
// breaks a rule of the format is refused as a whole.

#include <gtest/gtest.h>

#include <string>

#include "reading/voice_timing.h"

namespace pondrix {
namespace {

// The edge cases below are worked out from this size: 700 + 69 = 769 is one past the right edge,
// and 800 + 75 = 875 is one past the bottom.
constexpr PixelSize kPicture{768, 874};

// The line feed belongs to the header, so a word line can be appended directly.
std::string header() {
  return "pondrix-voice 1\n";
}

// Each line is valid by itself: starts rise by one, every word lasts 1 ms and the box is the
// smallest allowed. That leaves the number of words as the rule under test.
std::string many_words(size_t count) {
  std::string text = header();
  for (size_t i = 0; i < count; ++i)
    text += std::to_string(i) + " " + std::to_string(i + 1) + " 0 0 1 1 w\n";
  return text;
}

TEST(VoiceTiming, ReadsEveryWordWithItsTimesBoxAndText) {
  // The times also cover two permitted borders: the second word starts and ends at 400, and the
  // third starts at that same 400. The literal is split after \x9C because the d of "does" is a
  // hex digit and would be read as part of the escape.
  const auto words = read_voice_timing(header() +
                                           "0 400 60 80 140 70 Why\n"
                                           "400 400 220 80 130 70 \xE2\x80\x9C"
                                           "does,\xE2\x80\x9D\n"
                                           "400 900 0 0 768 874 a whole line\n",
                                       kPicture);
  ASSERT_TRUE(words);
  // Has to stop the test on a wrong count, as the lines below index the words directly.
  ASSERT_EQ(words->size(), 3u);
  const SpokenWord& first = (*words)[0];
  EXPECT_EQ(first.start_ms, 0);
  EXPECT_EQ(first.end_ms, 400);
  EXPECT_EQ(first.x, 60);
  EXPECT_EQ(first.y, 80);
  EXPECT_EQ(first.w, 140);
  EXPECT_EQ(first.h, 70);
  EXPECT_EQ(first.text, "Why");
  EXPECT_EQ((*words)[1].text,
            "\xE2\x80\x9C"
            "does,\xE2\x80\x9D");
  // The rest of the line is the word; a box may reach the picture's edges.
  EXPECT_EQ((*words)[2].text, "a whole line");
}

TEST(VoiceTiming, AcceptsTheLimitsAndALastLineWithoutItsLineFeed) {
  // The first word need not start at 0.
  EXPECT_TRUE(read_voice_timing(header() + "5 9 0 0 1 1 end", kPicture));
  EXPECT_TRUE(read_voice_timing(many_words(kMaxVoiceWords), kPicture));
  // Padding the file with a long last word up to the byte bound exactly.
  std::string full = header() + "0 1 0 0 1 1 ";
  // Subtracting what is already there makes the whole text, header included, exactly
  // kMaxVoiceTimingBytes long.
  full += std::string(kMaxVoiceTimingBytes - full.size(), 'a');
  EXPECT_TRUE(read_voice_timing(full, kPicture));
}

TEST(VoiceTiming, RefusesEveryFileThatBreaksARule) {
  // The same text as the accepted full file with one more byte, so the two tests together pin the
  // bound from both sides.
  std::string too_big = header() + "0 1 0 0 1 1 ";
  too_big += std::string(kMaxVoiceTimingBytes + 1 - too_big.size(), 'a');
  // The reader only says yes or no, so a case proves its rule only if the rest of its text is
  // valid. When adding one, break a single rule, as "starts going back" does with 399 after 400.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"header only", header()},
      {"no header", "0 400 60 80 140 70 Why\n"},
      {"another version", "pondrix-voice 2\n0 400 60 80 140 70 Why\n"},
      {"header with a carriage return", "pondrix-voice 1\r\n0 400 60 80 140 70 Why\n"},
      {"line with a carriage return", header() + "0 400 60 80 140 70 Why\r\n"},
      {"blank line", header() + "0 400 60 80 140 70 Why\n\n400 800 0 0 1 1 do\n"},
      {"tab in the word", header() + "0 400 60 80 140 70 Wh\ty\n"},
      {"control in the word", header() + "0 400 60 80 140 70 Wh\x01y\n"},
      {"delete in the word", header() + "0 400 60 80 140 70 Wh\x7Fy\n"},
      {"bad UTF-8", header() + "0 400 60 80 140 70 Wh\xC3y\n"},
      {"overlong UTF-8", header() + "0 400 60 80 140 70 \xC0\xAF\n"},
      {"no word", header() + "0 400 60 80 140 70 \n"},
      {"no word nor space", header() + "0 400 60 80 140 70\n"},
      {"two spaces", header() + "0  400 60 80 140 70 Why\n"},
      {"tab between numbers", header() + "0\t400 60 80 140 70 Why\n"},
      {"negative number", header() + "0 400 -1 80 140 70 Why\n"},
      {"plus sign", header() + "0 +400 60 80 140 70 Why\n"},
      {"fraction", header() + "0 400.5 60 80 140 70 Why\n"},
      {"number too long", header() + "0 1000000000 60 80 140 70 Why\n"},
      {"too few numbers", header() + "0 400 60 80 Why\n"},
      {"end before start", header() + "400 399 60 80 140 70 Why\n"},
      {"starts going back", header() + "400 500 60 80 140 70 Why\n399 600 0 0 1 1 do\n"},
      {"zero width", header() + "0 400 60 80 0 70 Why\n"},
      {"zero height", header() + "0 400 60 80 140 0 Why\n"},
      {"past the right edge", header() + "0 400 700 80 69 70 Why\n"},
      {"past the bottom edge", header() + "0 400 60 800 140 75 Why\n"},
      {"too many words", many_words(kMaxVoiceWords + 1)},
      {"too many bytes", too_big},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(read_voice_timing(c.text, kPicture));
  }
}

}  // namespace
}  // namespace pondrix
