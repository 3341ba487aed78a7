// settings.conf read and changed: what a user may write in it, and a change that keeps
// everything else they wrote.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/settings_file.h"

namespace pondrix::test {
namespace {

using Table = std::map<std::string, std::string>;

TEST(SettingsFile, ReadsKeyValueLinesAroundCommentsAndSpaces) {
  const struct {
    const char* text;
    Table read;
  } cases[] = {
      {"", {}},
      {"service_url=http://a/\n", {{"service_url", "http://a/"}}},
      {"  push_code = X1 \r\n# site_url=no\n\nno equals here\n", {{"push_code", "X1"}}},
      {"site_url=https://s/?a=b", {{"site_url", "https://s/?a=b"}}},  // no final newline
      {"read_aloud=on\nread_aloud=off\n", {{"read_aloud", "off"}}},   // the later line wins
      {"=lonely\nempty=\n", {{"empty", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_settings(c.text), c.read) << c.text;
}

TEST(SettingsFile, AChangeRewritesOnlyItsKeysLine) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "read_aloud=on\n"},
      {"# mine\nservice_url=http://a/", "# mine\nservice_url=http://a/\nread_aloud=on\n"},
      {"read_aloud=off\n# after\n", "read_aloud=on\n# after\n"},
      {" read_aloud = off\nread_aloud=off\n", " read_aloud = off\nread_aloud=on\n"},
      {"#read_aloud=off\n", "#read_aloud=off\nread_aloud=on\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_setting(c.before, "read_aloud", "on"), c.after) << c.before;
    EXPECT_EQ(parse_settings(with_setting(c.before, "read_aloud", "on")).at("read_aloud"), "on");
  }
}

}  // namespace
}  // namespace pondrix::test
