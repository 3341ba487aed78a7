/*
 * Checks that parse_json accepts well-formed text and returns a result that tests false for text
 * that is malformed, nested too deeply or too long.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

namespace px {
namespace {

// Valid JSON with exactly the given depth: nested(2) is "[[]]".
std::string nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

TEST(Json, ParsesRecords) {
  const auto value = parse_json(R"([{"name":"animals","likes":"3","img":""}])");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->at(0).at("name"), "animals");
  EXPECT_EQ(value->at(0).at("likes"), "3");
}

TEST(Json, RefusesNestingPastTheBound) {
  EXPECT_TRUE(parse_json(nested(4), {.max_depth = 4}));
  EXPECT_FALSE(parse_json(nested(5), {.max_depth = 4}));
  // The empty object counts as a fifth level; the number in the next case adds none.
  EXPECT_FALSE(parse_json(R"({"a":{"b":{"c":{"d":{}}}}})", {.max_depth = 4}));
  EXPECT_TRUE(parse_json(R"({"a":{"b":{"c":{"d":1}}}})", {.max_depth = 4}));
  EXPECT_FALSE(parse_json(nested(100000)));
  // Brackets inside strings are not nesting.
  EXPECT_TRUE(parse_json(R"(["[[[[[[[[{{{{"])", {.max_depth = 1}));
}

TEST(Json, RefusesTextPastTheSizeBound) {
  const std::string text = R"(["0123456789"])";
  // The text is 14 bytes long: a limit of 14 passes and 13 fails.
  EXPECT_TRUE(parse_json(text, {.max_bytes = text.size()}));
  EXPECT_FALSE(parse_json(text, {.max_bytes = text.size() - 1}));
}

TEST(Json, RefusesWhatIsNotJson) {
  const char* bad[] = {"",         "no data", "{",      "[1,]", "nul", R"({"a":1} x)",
                       "\"\xFF\"", "[1 2]",   "{'a':1}"};
  for (const char* text : bad) EXPECT_FALSE(parse_json(text)) << text;
}

}  // namespace
}  // namespace px
