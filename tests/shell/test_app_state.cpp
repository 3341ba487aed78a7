// The app state as screens, the driver's `set` and `state` see it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "shell/app_state.h"

namespace pondrix {
namespace {

// Fixes the contract by which outside code reads and writes the app state. to_json must give
// exactly these keys and start values, with `sd1` alone set beforehand, and set takes a field name
// and a JSON value and reports whether the value was accepted. Each test builds its own AppState,
// so no test depends on another. The last two tests cover the helpers beside it: Value, which
// holds a number, a text or nothing, and set_entry, which fills a list by number.
TEST(AppState, JsonCarriesEveryFieldByItsOwnNameWithItsStartValue) {
  AppState state;
  state.sd1 = 4;
  const nlohmann::json expected = {
      {"_W", 768},
      {"_H", 1024},
      {"webservice_url", ""},
      {"sou", 1},
      {"sd1", 4},
      {"sd2", nullptr},
      {"tmr_sound", nullptr},
      {"rem_sou", 0},
      {"phase", "1"},
      {"store_date", "35"},
      {"block_name", nlohmann::json::array()},
      {"block_count", nullptr},
      {"blk_nm", nullptr},
      {"block_name_send", ""},
      {"down", 0},
      {"go_from", 1},
      {"zip_index", 0},
      {"question_index", ""},
      {"sel_dr_nm", nullptr},
      {"que", nlohmann::json::array()},
      {"index_count", 0},
      {"que_count", 0},
      {"scr_coun", 2},
      {"prev_scr_truth", nullptr},
      {"truth_toggle", nullptr},
      {"img_height", 5000},
      {"op_qu", nlohmann::json::array()},
      {"status", nlohmann::json::array()},
      {"k_opn", 0},
  };
  EXPECT_EQ(state.to_json(), expected);
}

TEST(AppState, SetTakesValuesOfTheFieldsKind) {
  struct Case {
    const char* field;
    const char* value;
    bool taken;
  };
  // Kinds differ by field: `go_from` refuses a fraction and 1e12, `blk_nm` takes text or null,
  // `phase` takes a number or text, and `sd2` takes -1 while `tmr_sound` does not. Names must
  // match exactly, so `W` is unknown although `_W` exists.
  const Case cases[] = {
      {"go_from", "3", true},
      {"go_from", "\"3\"", false},
      {"go_from", "2.5", false},
      {"go_from", "null", false},
      {"go_from", "1e12", false},
      {"_W", "320", true},
      {"phase", "0", true},
      {"phase", "\"1\"", true},
      {"phase", "[1]", false},
      {"question_index", "7", true},
      {"question_index", "\"\"", true},
      {"blk_nm", "\"2013free\"", true},
      {"blk_nm", "null", true},
      {"blk_nm", "5", false},
      {"que", "[\"a\",\"b\"]", true},
      {"que", "[\"a\",2]", false},
      {"que", "\"a\"", false},
      {"truth_toggle", "null", true},
      {"truth_toggle", "1", true},
      {"sd2", "null", true},
      {"sd2", "-1", true},
      {"tmr_sound", "-1", false},
      {"store_date", "\"07\"", true},
      {"store_date", "7", false},
      {"W", "1", false},
      {"no_such_field", "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    AppState state;
    const nlohmann::json value = nlohmann::json::parse(c.value);
    EXPECT_EQ(state.set(c.field, value), c.taken);
    // An accepted value must read back in the kind it came in, so `phase` set to 0 is the number 0
    // and not "0". A refused one must leave the whole state as a new one has it.
    if (c.taken)
      EXPECT_EQ(state.to_json().at(c.field), value);
    else
      EXPECT_EQ(state.to_json(), AppState{}.to_json());
  }
}

TEST(AppState, ValueTextPrintsWholeNumbersWithoutAFraction) {
  EXPECT_EQ(Value(3).text(), "3");
  EXPECT_EQ(Value(2.5).text(), "2.5");
  EXPECT_EQ(Value("07").text(), "07");
  EXPECT_EQ(Value().text(), "");
  // Kind counts as well as amount: the text "1" is not the number 1.
  EXPECT_TRUE(Value(1).is_number(1));
  EXPECT_FALSE(Value("1").is_number(1));
}

TEST(AppState, ListEntriesAreCountedFromOneAndTheListGrowsToFit) {
  TextList list;
  // Entry 3 of an empty list pads 1 and 2 with empty text, entry 1 then fills its blank, and
  // number 0 lies before the first entry and changes nothing.
  set_entry(list, 3, "c");
  set_entry(list, 1, "a");
  set_entry(list, 0, "ignored");
  EXPECT_EQ(list, (TextList{"a", "", "c"}));
}

}  // namespace
}  // namespace pondrix
