#pragma once
// The app state: the flat set of app-wide values through which screens hand the
// reader's choices on to one another. Created with its start values before any screen
// exists, shared by all screens, never saved. Fields carry the app's own names.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio.h"
#include "platform/timers.h"

namespace pondrix {

// A field that holds a number at one time and a text at another ("1" or 0 for
// `phase`, "" or N for `question_index`), or nothing.
class Value {
 public:
  Value() = default;
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}

  bool is_none() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_number() const { return std::holds_alternative<double>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_text(std::string_view s) const { return is_text() && std::get<std::string>(v_) == s; }
  bool is_number(double n) const { return is_number() && std::get<double>(v_) == n; }
  // The value as text (numbers without a fraction print as whole numbers; none is "").
  std::string text() const;
  nlohmann::json to_json() const;
  static Value from_json(const nlohmann::json& j);
  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, double, std::string> v_;
};

// Lists are 1-based in the app; entry k lives at index k - 1. They grow but are never
// cut short: entries beyond the last fill are left over and never read.
using TextList = std::vector<std::string>;
void set_entry(TextList& list, size_t k, std::string value);  // k from 1

// The values of `go_from`: what the packages screen or the chapter index asks of the
// download scene `new_index`, or that the chosen archive is already on the device.
struct GoFrom {
  static constexpr int start = 1;            // nothing asked for yet
  static constexpr int install_package = 2;  // the index archive of `block_name_send`
  static constexpr int fetch_question = 3;   // its question archive `zip_index`
  static constexpr int on_device = 4;        // installed: nothing to fetch
  // Every question archive of `block_name_send` not on the device yet, one after another.
  static constexpr int fetch_every_question = 5;
};

struct AppState {
  int W = 768;   // `_W`: a leading underscore and capital is reserved in C++
  int H = 1024;  // `_H`
  std::string webservice_url;
  int sou = 1;
  std::optional<px::SoundId> sd1;
  std::optional<px::SoundId> sd2;
  std::optional<px::TimerId> tmr_sound;
  int rem_sou = 0;
  Value phase = "1";
  std::string store_date = "35";
  TextList block_name;
  std::optional<int> block_count;
  std::optional<std::string> blk_nm;
  std::string block_name_send;
  Value down = 0;
  int go_from = GoFrom::start;
  int zip_index = 0;
  Value question_index = "";
  std::optional<std::string> sel_dr_nm;
  TextList que;
  int index_count = 0;
  int que_count = 0;
  int scr_coun = 2;
  std::optional<int> prev_scr_truth;
  std::optional<int> truth_toggle;
  int img_height = 5000;
  TextList op_qu;
  TextList status;
  int k_opn = 0;

  bool phase_open() const { return phase.is_text("1"); }

  // One JSON object, every field by its own name ("_W", "_H" included); handles
  // print as numbers, none as null.
  nlohmann::json to_json() const;
  // Sets one field from JSON (the driver's `set`); false for an unknown field or a
  // value of the wrong kind.
  bool set(const std::string& field, const nlohmann::json& value);
};

}  // namespace pondrix
