#include "platform/text_wrap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/sdl_libraries.h"

namespace px {
namespace {

// Ten units a byte, so the lines are easy to count by hand.
float ten_a_byte(std::string_view s) {
  return 10.0f * static_cast<float>(s.size());
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
  return out;
}

std::string repeat(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TextWrap, WordsBreakAtBlanksAndLinesFitTheBox) {
  auto wrapped = wrap_text("the cat  sat on\nthe mat", 70, 10, ten_a_byte);
  EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"the cat", "sat on", "the mat"}));
  EXPECT_FALSE(wrapped.cut);
}

TEST(TextWrap, TextTheBoxCannotHoldIsCutWithAnEllipsis) {
  auto wrapped = wrap_text("one two three four five six", 90, 2, ten_a_byte);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(wrapped.lines[0], "one two");
  EXPECT_EQ(wrapped.lines[1], std::string("three") + std::string(kEllipsis));
  EXPECT_TRUE(wrapped.cut);
  // Blank lines after the last word are not text left over.
  EXPECT_FALSE(wrap_text("one\n\n\n\n", 90, 1, ten_a_byte).cut);
}

// Hostile captions: each is laid out in at most the box's lines, every line fits, and
// what is shown is the start of the caption.
TEST(TextWrap, HostileCaptionsStayInsideTheBox) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"one word of a megabyte", std::string(1 << 20, 'w')},
      {"a megabyte of short words", repeat("ab ", 350000)},
      {"a megabyte of line breaks", std::string(1 << 20, '\n') + "x"},
      {"two-byte characters without a blank", repeat("\xC3\xA9", 300000)},
      {"broken UTF-8", repeat("\xE2\x80", 1000) + repeat("\x80", 5000)},
      {"only blanks", std::string(100000, ' ')},
  };
  for (const Case& c : cases) {
    auto wrapped = wrap_text(c.text, 555, 4, ten_a_byte);
    EXPECT_LE(wrapped.lines.size(), 4u) << c.name;
    std::string shown;
    for (const std::string& line : wrapped.lines) {
      std::string_view body = line;
      if (&line == &wrapped.lines.back() && wrapped.cut) {
        ASSERT_TRUE(body.ends_with(kEllipsis)) << c.name;
        body.remove_suffix(kEllipsis.size());
      }
      EXPECT_LE(ten_a_byte(line), 555) << c.name << ": " << line;
      shown += body;
    }
    std::string all = without_blanks(c.text), visible = without_blanks(shown);
    EXPECT_EQ(all.compare(0, visible.size(), visible), 0) << c.name;
    EXPECT_EQ(wrapped.cut, visible.size() < all.size()) << c.name;
  }
}

TextStyle chalk_caption_box() {
  TextStyle style;
  style.font = "Chalkduster";
  style.size = 36;
  style.mode = TextMode::wrapped;
  style.wrap_width = 560;
  style.wrap_height = 200;
  return style;
}

// A real font: a caption far longer than its box is drawn as the lines the box shows,
// at the size of the box, and a megabyte of it is laid out as a screenful is.
TEST(TextWrap, LongCaptionInAChalkBoxIsDrawnAtTheBoxSize) {
  SdlLibraries libraries;
  FontLibrary fonts;
  TextStyle style = chalk_caption_box();
  for (size_t words : {200u, 40000u}) {
    std::string caption = repeat("Why does the otter hold hands ", words);
    SDL_Surface* s = fonts.render_white(style, caption);
    ASSERT_NE(s, nullptr) << words;
    EXPECT_LE(s->w, 560) << words;
    EXPECT_LE(s->h, 200) << words;
    EXPECT_GT(s->h, 100) << words;  // more than one line is shown
    SDL_FreeSurface(s);
    Size measured = fonts.measure(style, caption);
    EXPECT_LE(measured.w, 560) << words;
    EXPECT_LE(measured.h, 200) << words;
  }
}

TEST(TextWrap, LongCaptionInAChalkBoxEndsInAnEllipsis) {
  SdlLibraries libraries;
  FontLibrary fonts;
  auto wrapped = fonts.wrap(chalk_caption_box(), repeat("Why does the otter hold hands ", 50));
  ASSERT_GE(wrapped.lines.size(), 2u);
  EXPECT_TRUE(wrapped.cut);
  EXPECT_TRUE(std::string_view(wrapped.lines.back()).ends_with(kEllipsis));
  EXPECT_FALSE(fonts.wrap(chalk_caption_box(), "Why do otters hold hands ?").cut);
}

}  // namespace
}  // namespace px
