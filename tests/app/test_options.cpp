// The command line of `pondrix`: each setting's option reaches its own setting.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/options.h"

namespace pondrix {
namespace {

// Checks how values from the command line and from a settings file reach Settings. parse_options
// turns arguments into either Options or an OptionsError, and apply_settings then writes the given
// values over a Settings that already holds the build's. apply_settings_file does the same for
// named values and returns the names it does not know. A setting that is not given keeps what it
// had.
Options parsed(const std::vector<std::string>& args) {
  auto result = parse_options(args);
  if (const auto* bad = std::get_if<OptionsError>(&result)) ADD_FAILURE() << bad->message;
  // After an error the test is already marked as failed, and empty Options let it go on where
  // std::get would throw.
  return std::get_if<Options>(&result) ? std::get<Options>(result) : Options{};
}

TEST(Options, EachSettingsOptionSetsItsOwnSettingOverTheBuilds) {
  const struct {
    const char* option;
    std::string Settings::*field;
  } cases[] = {
      {"--service-url", &Settings::service_url}, {"--probe-url", &Settings::probe_url},
      {"--push-url", &Settings::push_url},       {"--push-code", &Settings::push_code},
      {"--site-url", &Settings::site_url},
  };
  for (const auto& given : cases) {
    Settings settings = Settings::from_build();
    const Settings build = settings;
    apply_settings(parsed({given.option, "given"}), settings);
    // All five fields are read after each option, 25 checks in all, so an option wired to a
    // neighbour's field fails twice. After --push-url, push_url is "given" and the other four
    // still equal the build's values.
    for (const auto& other : cases) {
      const std::string expected = other.field == given.field ? "given" : build.*other.field;
      EXPECT_EQ(settings.*other.field, expected) << given.option << " and " << other.option;
    }
  }
}

// settings.conf names each setting as its option does, without the dashes.
TEST(Options, ASettingsFileSetsEachSettingByItsOptionsName) {
  Settings settings = Settings::from_build();
  const Settings build = settings;
  // The last argument lists a name that is accepted without being a setting here, so read_aloud is
  // not reported. The dashed service-url is unknown and leaves service_url alone.
  const auto unknown = apply_settings_file({{"service_url", "https://content.example.org/"},
                                            {"push_code", "P1"},
                                            {"read_aloud", "on"},
                                            {"service-url", "dashes"},
                                            {"colour", "red"}},
                                           settings, {"read_aloud"});
  EXPECT_EQ(settings.service_url, "https://content.example.org/");
  EXPECT_EQ(settings.push_code, "P1");
  EXPECT_EQ(settings.probe_url, build.probe_url);
  EXPECT_EQ(settings.push_url, build.push_url);
  EXPECT_EQ(settings.site_url, build.site_url);
  // The names come back in alphabetical order, not in the order given above.
  EXPECT_EQ(unknown, (std::vector<std::string>{"colour", "service-url"}));
}

TEST(Options, ASettingGivenTwiceTakesTheLaterValue) {
  Settings settings;
  apply_settings(parsed({"--push-code", "first", "--push-code", "second"}), settings);
  EXPECT_EQ(settings.push_code, "second");
}

TEST(Options, ASettingsOptionNeedsItsValue) {
  auto result = parse_options({"--site-url"});
  ASSERT_TRUE(std::holds_alternative<OptionsError>(result));
  EXPECT_EQ(std::get<OptionsError>(result).message, "--site-url needs a value");
}

}  // namespace
}  // namespace pondrix
