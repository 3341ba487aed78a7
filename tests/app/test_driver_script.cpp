// The driver's line parser: the commands as makers write them.

#include <gtest/gtest.h>

#include "app/driver/driver_script.h"

namespace pondrix::driver {
namespace {

// Feeds single script lines to parse_line and checks the command that comes back. parsed_as
// unwraps the result in two steps, first to a Command and then to the expected type T, and returns
// a copy whose fields the tests compare. A parse error is reported with its message; an error or a
// different command also fails the EXPECT and yields a default T{}, so the test runs on and may
// add mismatches that only follow from the first failure.
template <typename T>
T parsed_as(std::string_view line) {
  Parsed parsed = parse_line(line);
  if (const auto* bad = std::get_if<ParseError>(&parsed))
    ADD_FAILURE() << line << ": " << bad->message;
  const Command* command = std::get_if<Command>(&parsed);
  const T* as = command ? std::get_if<T>(command) : nullptr;
  EXPECT_NE(as, nullptr) << line;
  return as ? *as : T{};
}

TEST(DriverScript, OptionalArgumentsTakeTheirDefaults) {
  EXPECT_EQ(parsed_as<Settle>("settle").ms, kDefaultSettleMs);
  EXPECT_EQ(parsed_as<Settle>("settle 250").ms, 250);
  EXPECT_EQ(parsed_as<Drag>("drag 600 500 100 500").ms, kDefaultDragMs);
  Drag drag = parsed_as<Drag>("drag 600 500.5 100 -20 350");
  EXPECT_FLOAT_EQ(drag.y1, 500.5f);
  // Coordinates may be fractional or negative, and the fifth number, when given, replaces the
  // default duration.
  EXPECT_FLOAT_EQ(drag.y2, -20);
  EXPECT_EQ(drag.ms, 350);
  EXPECT_EQ(parsed_as<Go>("go flair").slide, px::Slide::none);
}

TEST(DriverScript, SidesNameWhereTheNewScreenComesFrom) {
  const std::pair<const char*, px::Slide> cases[] = {{"left", px::Slide::from_left},
                                                     {"right", px::Slide::from_right},
                                                     {"top", px::Slide::from_top},
                                                     {"bottom", px::Slide::from_bottom}};
  for (const auto& [side, slide] : cases) {
    Go go = parsed_as<Go>(std::string("go index_menu2 ") + side);
    EXPECT_EQ(go.scene, "index_menu2");
    EXPECT_EQ(go.slide, slide) << side;
  }
}

TEST(DriverScript, FreeTextAndJsonArgumentsKeepWhatWasWritten) {
  // Only the one space after the command word separates: of the two written here, the second stays
  // in the text.
  EXPECT_EQ(parsed_as<Echo>("echo  two  spaces").text, " two  spaces");
  EXPECT_EQ(parsed_as<Echo>("echo").text, "");
  EXPECT_EQ(parsed_as<Shot>("shot out/first page.png").file, "out/first page.png");
  Set set = parsed_as<Set>("set que [\"Why do cats purr?\", \"b\"]");
  EXPECT_EQ(set.field, "que");
  EXPECT_EQ(set.value, (nlohmann::json{"Why do cats purr?", "b"}));
  // The quotes make this a JSON string, which would not compare equal to the number 3.
  EXPECT_EQ(parsed_as<Set>("set question_index \"3\"").value, "3");
}

TEST(DriverScript, CommentsBlankLinesAndLineEndsAreNothing) {
  // The check is inside parsed_as, so the returned value is not needed.
  for (const char* line : {"", "   ", "# a comment", "  # indented", "\r"})
    parsed_as<Nothing>(line);
  EXPECT_EQ(parsed_as<Wait>("wait 5\r").ms, 5);
  EXPECT_EQ(parsed_as<Day>("day 07").day, 7);
}

}  // namespace
}  // namespace pondrix::driver
