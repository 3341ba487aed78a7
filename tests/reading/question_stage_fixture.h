#pragma once
// What the tests of the pondrix pager and the truth pages share: the app on the harness
// over a resources folder of small real pictures (the chrome, the app's own clouds and
// built-in question folders holding as many pondrixes as a test needs), a downloaded question
// unpacked into the documents directory, and readings of the clock and the display tree.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/settings.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {

// Built-in folders of the test resources, below "Free Ch Img/".
inline constexpr const char* kFivePondrixes = "Free Ch Img/Five/";
inline constexpr const char* kEightPondrixes = "Free Ch Img/Eight/";
inline constexpr const char* kGapAfterFour = "Free Ch Img/Gap/";  // 1 to 4, then 6
inline constexpr const char* kWithoutTruth = "Free Ch Img/NoTruth/";

// The downloaded question: question 3 of package "animals".
inline constexpr const char* kPackage = "animals";
inline constexpr int kQuestion = 3;

class QuestionStageTest : public ::testing::Test {
 protected:
  QuestionStageTest();

  // Starts the app; the settings default to the build's.
  void start(std::optional<Settings> settings = std::nullopt);
  AppHarness& app() { return *harness_; }

  // Unpacks the downloaded question: background, six pondrixes, truth; the thumbnail
  // and the large picture of the pondrixes in `small` and `large` only.
  void install_downloaded(const std::set<int>& small, const std::set<int>& large);

  // Opens the pager on a question at `position`, as the screen before it would.
  void open_builtin(const char* folder, int position);
  void open_downloaded(int position);

  // The shown pondrix picture, or "" when none is shown.
  std::string pondrix_shown();
  std::shared_ptr<px::Node> node(const std::string& name) { return app().find_name(name); }
  int64_t now() { return app().backend().now_ms(); }
  int64_t switches() { return app().platform().scenes().switch_count(); }
  bool run_to_switch(int64_t max_ms) { return app().run_to_switch(max_ms); }
  std::string entered_from() { return app().entered_from(); }
  void finish_slide() { app().finish_slide(); }
  // A horizontal drag by `dx` across the middle of the screen.
  void swipe(float dx);

 private:
  px::test::TempDir resources_;
  std::unique_ptr<AppHarness> harness_;
};

}  // namespace pondrix::test
