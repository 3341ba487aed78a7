// A child's double tap on a control that switches the screen, through the real binary
// and the built-in package: the two taps 100 ms apart, as children make them. The first
// tap acts and the second, which lands on the incoming screen where the child tapped
// before, acts not at all: each case ends where a single tap ends.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/pondrix_process.h"

namespace pondrix::test {
namespace {

// A tap, and the second one 100 ms after the first touched down (a tap lifts a frame,
// 33 ms, after it touched down).
std::string double_tap(const char* at) {
  return std::string("tap ") + at + "\nwait 67\ntap " + at + "\n";
}

constexpr const char* kZebraQuestion =
    "set blk_nm \"2013free\"\n"
    "set block_name_send \"2013free\"\n"
    "set sel_dr_nm \"Free Ch Img/Zebra/\"\n";
// The packages screen lists the rows at once on a second visit the same day.
constexpr const char* kSecondVisitToday = "day 7\nset store_date \"07\"\n";

TEST(DoubleTapDriver, ADoubleTapOnAControlThatSwitchesTheScreenActsOnce) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      {"the truth page's forward button ends the question on the chapter index",
       std::string(kZebraQuestion) + "go truthpage2\nsettle\n" + double_tap("666 974") +
           "settle\nwait 1000\nexpect-scene main_index\n"},
      {"the pager's home button opens the chapter index",
       std::string(kZebraQuestion) + "set scr_coun 1\ngo quespage\nsettle\nwait 1000\n" +
           double_tap("404 974") + "settle\nwait 1000\nexpect-scene main_index\n"},
      {"the built-in package's row opens its chapter index",
       std::string(kSecondVisitToday) + "go index_menu2\nsettle\n" + double_tap("384 400") +
           "settle\nwait 1000\nexpect-scene main_index\n"},
      {"Continue on a second visit the same day opens the packages screen",
       std::string(kSecondVisitToday) + "wait 1500\n" + double_tap("389 916") +
           "settle\nwait 1000\nexpect-scene index_menu2\n"},
      // The interstitial slides its banner in, pauses and moves on 3400 ms after entry.
      {"the pager's forward button on the last pondrix plays the whole interstitial",
       std::string(kZebraQuestion) + "set scr_coun 6\ngo quespage\nsettle\nwait 1000\n" +
           double_tap("666 974") +
           "wait 2100\nexpect-scene truth_disp\nwait 1500\nexpect-scene truthpage2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PondrixProcess pondrix;
    const auto result = pondrix.run(
        c.script, {"--service-url", "http://127.0.0.1:9/", "--probe-url", "http://127.0.0.1:9/"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
  }
}

}  // namespace
}  // namespace pondrix::test
