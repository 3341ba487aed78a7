// A child's double tap on a control that switches the screen, through the real binary
// and the built-in package: the two taps 100 ms apart, as children make them. The first
// tap acts and the second, which lands on the incoming screen where the child tapped
// before, acts not at all: each case ends where a single tap ends.

#include <gtest/gtest.h>

#include <string>

#include "shell/grown_up_task.h"
#include "tests/app/pondrix_process.h"
#include "tests/support/grown_up_gate_steps.h"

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

// The grown-ups' gate and the panel behind it open and close over the screen: the rest of a
// double tap that opened or closed one meets what lay under the finger before, so it is
// dropped as at a switch. Each case ends where a single tap ends: the gate open, or gone and
// the page as the child had it, and nothing opened outside the app.
TEST(DoubleTapDriver, ADoubleTapThatOpensOrClosesAPanelActsOnce) {
  constexpr uint32_t kGateSeed = 77;
  const int answer = GrownUpTasks(kGateSeed).next().answer();
  constexpr const char* kSiteZone = "384 874";
  constexpr const char* kGateNo = "384 855";
  constexpr const char* kSendingClose = "384 805";
  const std::string info = "go info_page\nsettle\nwait 600\n";
  const std::string contest = "go pdx_contest_form\nsettle\nwait 600\n";
  struct Case {
    const char* what;
    std::string script;
    const char* scene;
    bool gate_shown, sending_shown;
  };
  const Case cases[] = {
      {"the site zone opens the gate, whose \"Not now\" lies under the finger",
       info + double_tap(kSiteZone), "info_page", true, false},
      {"the gate's \"Not now\" closes it over the site zone",
       info + "tap " + kSiteZone + "\nwait 600\n" + double_tap(kGateNo), "info_page", false, false},
      {"the gate's \"Not now\" closes it over the contest picture",
       contest + "tap 150 46\nwait 600\n" + double_tap(kGateNo), "pdx_contest_form", false, false},
      {"the panel's Close closes it over the contest picture",
       contest + "tap 150 46\nwait 600\n" + grown_up_gate_lines(answer) + "wait 600\n" +
           double_tap(kSendingClose),
       "pdx_contest_form", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PondrixProcess pondrix;
    const auto result =
        pondrix.run(c.script + "wait 1000\necho == end\nscene\ntree\nrequests\n",
                    {"--service-url", "http://127.0.0.1:9/", "--probe-url", "http://127.0.0.1:9/",
                     "--gate-seed", std::to_string(kGateSeed)});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string end = result.out.substr(result.out.find("== end"));
    EXPECT_NE(end.find(std::string("\n") + c.scene + "\n"), std::string::npos) << end;
    EXPECT_EQ(end.find(R"("name":"grown_up_gate")") != std::string::npos, c.gate_shown);
    EXPECT_EQ(end.find(R"("name":"sending_a_drawing")") != std::string::npos, c.sending_shown);
    EXPECT_EQ(end.find(R"("method":"OPEN")"), std::string::npos);
  }
}

}  // namespace
}  // namespace pondrix::test
