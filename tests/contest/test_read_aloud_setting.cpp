// The read-aloud setting on the information page: off until the reader turns it on,
// shown by its button's picture, labelled by a picture, flipped by a tap on either, and kept in
// the settings file for the next visit and the next run. It covers none of the
// page's own controls.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/input_dispatcher.h"
#include "shell/read_aloud.h"
#include "shell/settings_file.h"
#include "tests/support/app_harness.h"
#include "tests/support/grown_up_gate_steps.h"

namespace pondrix::test {
namespace {

class ReadAloudSetting : public ::testing::Test {
 protected:
  std::optional<std::string> toggle_picture() {
    auto toggle = h.find_name("read_aloud_toggle");
    if (!toggle) return std::nullopt;
    return toggle->image_label();
  }

  // The name of the topmost node that would take a touch at (x, y).
  std::string taken_at(float x, float y) {
    std::vector<px::Group*> layers{&h.platform().scenes().touch_view()};
    const auto under = px::InputDispatcher::hit_test({x, y}, layers);
    return under.empty() ? "" : under.front()->name;
  }

  AppHarness h;
};

TEST_F(ReadAloudSetting, IsOffUntilTappedAndIsKeptForTheNextVisit) {
  h.go("info_page");
  EXPECT_EQ(toggle_picture(), "images/read_aloud_off.png");
  EXPECT_FALSE(read_aloud_on(h.platform().files()));

  // A parent's setting: behind the grown-ups' gate.
  ASSERT_TRUE(h.tap_name("read_aloud_toggle"));
  EXPECT_EQ(toggle_picture(), "images/read_aloud_off.png");
  ASSERT_TRUE(pass_grown_up_gate(h));
  EXPECT_EQ(toggle_picture(), "images/read_aloud_on.png");
  EXPECT_TRUE(read_aloud_on(h.platform().files()));
  EXPECT_EQ(h.scene(), "info_page");

  // The next visit shows the stored choice; the picture beside the button, which a parent
  // understands without reading, flips it too.
  h.go("index_menu2");
  h.go("info_page");
  EXPECT_EQ(toggle_picture(), "images/read_aloud_on.png");
  auto label = h.find_name("read_aloud_label");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->image_label(), "images/read_every_page.png");
  EXPECT_FALSE(label->text_label());
  ASSERT_TRUE(h.tap_name("read_aloud_label"));
  ASSERT_TRUE(pass_grown_up_gate(h));
  EXPECT_EQ(toggle_picture(), "images/read_aloud_off.png");
  EXPECT_FALSE(read_aloud_on(h.platform().files()));
}

// "Not now", or a child's taps at the gate, leave the setting as it was.
TEST_F(ReadAloudSetting, TheGatesNoLeavesTheSettingAsItWas) {
  h.go("info_page");
  for (const char* control : {"read_aloud_toggle", "read_aloud_label"}) {
    SCOPED_TRACE(control);
    ASSERT_TRUE(h.tap_name(control));
    ASSERT_TRUE(h.find_name("grown_up_gate"));
    for (int k = 0; k < 6; ++k) h.tap_name("gate_key" + std::to_string(k));
    ASSERT_TRUE(h.tap_name("gate_no"));
    h.advance(100);
    EXPECT_FALSE(h.find_name("grown_up_gate"));
    EXPECT_EQ(toggle_picture(), "images/read_aloud_off.png");
    EXPECT_FALSE(read_aloud_on(h.platform().files()));
    EXPECT_EQ(h.scene(), "info_page");
  }
}

// The tap writes its own line into the settings file and leaves the user's others.
TEST_F(ReadAloudSetting, IsKeptInTheSettingsFileBesideTheUsersOwnLines) {
  px::Files& files = h.platform().files();
  const std::string own = "# mine\nservice_url = https://content.example.org/\n";
  ASSERT_TRUE(files.write_atomic(px::Root::settings, kSettingsFile, own));
  h.go("info_page");
  ASSERT_TRUE(h.tap_name("read_aloud_toggle"));
  ASSERT_TRUE(pass_grown_up_gate(h));
  EXPECT_EQ(files.read(px::Root::settings, kSettingsFile), own + "read_aloud=on\n");
  ASSERT_TRUE(h.tap_name("read_aloud_toggle"));
  ASSERT_TRUE(pass_grown_up_gate(h));
  EXPECT_EQ(files.read(px::Root::settings, kSettingsFile), own + "read_aloud=off\n");
}

// A choice an earlier release kept in read_aloud.txt holds until the reader makes one,
// which then replaces it.
TEST_F(ReadAloudSetting, AnEarlierReleasesChoiceHoldsUntilTheNextIsStored) {
  px::Files& files = h.platform().files();
  ASSERT_TRUE(files.write_atomic(px::Root::documents, kReadAloudFile, "on\n"));
  EXPECT_TRUE(read_aloud_on(files));
  h.go("info_page");
  EXPECT_EQ(toggle_picture(), "images/read_aloud_on.png");
  ASSERT_TRUE(h.tap_name("read_aloud_toggle"));
  ASSERT_TRUE(pass_grown_up_gate(h));
  EXPECT_FALSE(read_aloud_on(files));
  EXPECT_FALSE(files.exists(px::Root::documents, kReadAloudFile));
  EXPECT_EQ(stored_setting(files, kReadAloudKey), "off");
}

TEST_F(ReadAloudSetting, AStoredValueOtherThanOnReadsAsOff) {
  for (const char* stored : {"read_aloud=", "read_aloud=ON", "read_aloud=1", "read_aloud=on off",
                             "read_aloud=on\nread_aloud=yes"}) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(h.platform().files().write_atomic(px::Root::settings, kSettingsFile, stored));
    EXPECT_FALSE(read_aloud_on(h.platform().files()));
  }
}

TEST_F(ReadAloudSetting, AStoredFileOtherThanTheMarkReadsAsOff) {
  for (const char* stored : {"", "on", "ON\n", "on\n\n", "1\n"}) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(h.platform().files().write_atomic(px::Root::documents, kReadAloudFile, stored));
    EXPECT_FALSE(read_aloud_on(h.platform().files()));
  }
}

TEST_F(ReadAloudSetting, LeavesTheHomeButtonAndTheSiteZoneTheirTaps) {
  h.go("info_page");
  EXPECT_EQ(taken_at(55, 48), "read_aloud_toggle");
  EXPECT_EQ(taken_at(713, 48), "home_img");
  EXPECT_EQ(taken_at(384, 874), "site_zone");
  EXPECT_EQ(taken_at(384, 400), "");  // the picture itself takes nothing
}

}  // namespace
}  // namespace pondrix::test
