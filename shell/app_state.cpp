/*
 * Turns the app state into JSON and sets it from JSON through one table that pairs a field's name
 * with a reader and a writer. Writing walks the table and gathers the fields into one object.
 * Setting looks the name up and hands the JSON to that field's reader, which checks the kind
 * before it stores, so a refused value leaves the field as it was. A Value, being a number, a text
 * or nothing, brings its own conversions, which the table uses too.
 */
#include "shell/app_state.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace pondrix {

std::string Value::text() const {
  if (is_text()) return std::get<std::string>(v_);
  if (!is_number()) return "";
  char buf[32];
  // Fourteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 3.0 as 3. A
  // whole number of more than 14 digits switches to an exponent, so 1e14 prints as 1e+14.
  std::snprintf(buf, sizeof buf, "%.14g", std::get<double>(v_));
  return buf;
}

nlohmann::json Value::to_json() const {
  if (is_text()) return std::get<std::string>(v_);
  if (is_number()) {
    double n = std::get<double>(v_);
    // Whole numbers go out as JSON integers, 3.0 as 3. The bound lies just under 2^53, up to which
    // a double holds every integer exactly, and it keeps infinity away from the cast.
    if (std::trunc(n) == n && std::abs(n) < 9.0e15) return static_cast<int64_t>(n);
    return n;
  }
  return nullptr;
}

Value Value::from_json(const nlohmann::json& j) {
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_number()) return Value(j.get<double>());
  return Value();
}

void set_entry(TextList& list, size_t k, std::string value) {
  // Entries count from 1, so 0 names none and is ignored; k - 1 would wrap round.
  if (k == 0) return;
  // Any gap is filled with empty texts: setting entry 3 of a one-entry list leaves entry 2 empty.
  if (list.size() < k) list.resize(k);
  list[k - 1] = std::move(value);
}

namespace {

template <typename T>
nlohmann::json or_null(const std::optional<T>& v) {
  if (!v) return nullptr;
  return *v;
}

// Each reader stores `j` into its field when it is of the field's kind.
bool read_int(const nlohmann::json& j, int& out) {
  if (!j.is_number()) return false;
  double n = j.get<double>();
  // The range is tested before the cast, which is undefined for a double that does not fit an int.
  // 3.0 is taken, 3.5 refused, and NaN fails the first test because it equals nothing.
  if (std::trunc(n) != n || n < std::numeric_limits<int>::min() ||
      n > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(n);
  return true;
}

bool read_optional_int(const nlohmann::json& j, std::optional<int>& out) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  // Read into a local first, so that a refused value does not disturb the optional.
  int n = 0;
  if (!read_int(j, n)) return false;
  out = n;
  return true;
}

template <typename Id>
bool read_handle(const nlohmann::json& j, std::optional<Id>& out) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  // Stricter than read_int: a handle written as 3.0 is refused.
  if (!j.is_number_integer()) return false;
  // Unsigned values are read as such, since one above the int64_t maximum would not survive the
  // signed path.
  if (j.is_number_unsigned()) {
    out = static_cast<Id>(j.get<uint64_t>());
  } else {
    int64_t n = j.get<int64_t>();
    // A negative number would wrap round to some large handle if Id is unsigned.
    if (n < 0 && !std::numeric_limits<Id>::is_signed) return false;
    out = static_cast<Id>(n);
  }
  return true;
}

bool read_text(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

bool read_optional_text(const nlohmann::json& j, std::optional<std::string>& out) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

bool read_value(const nlohmann::json& j, Value& out) {
  // Checked here because from_json reports no failure: it would turn a boolean, list or object
  // into none.
  if (!j.is_null() && !j.is_string() && !j.is_number()) return false;
  out = Value::from_json(j);
  return true;
}

bool read_list(const nlohmann::json& j, TextList& out) {
  if (!j.is_array()) return false;
  // Filled aside and moved in at the end, so a list with one entry that is not a text changes
  // nothing.
  TextList list;
  for (const auto& e : j) {
    if (!e.is_string()) return false;
    list.push_back(e.get<std::string>());
  }
  out = std::move(list);
  return true;
}

// How a field is written out: handles and other optionals print as null when unset.
nlohmann::json write(int v) {
  return v;
}
nlohmann::json write(const std::string& v) {
  return v;
}
nlohmann::json write(const TextList& v) {
  return v;
}
nlohmann::json write(const Value& v) {
  return v.to_json();
}
template <typename T>
nlohmann::json write(const std::optional<T>& v) {
  return or_null(v);
}

// One app-state field by its own name: how the driver sets it and how it is written out.
struct Field {
  const char* name;
  std::function<bool(AppState&, const nlohmann::json&)> set;
  std::function<nlohmann::json(const AppState&)> get;
};

// T is deduced from both the member and the reader, so pairing a field with a reader of another
// type does not compile. The field's type also picks the write overload.
template <typename T>
Field field(const char* name, T AppState::*member, bool (*read)(const nlohmann::json&, T&)) {
  return {name, [member, read](AppState& s, const nlohmann::json& j) { return read(j, s.*member); },
          [member](const AppState& s) { return write(s.*member); }};
}

// Every field, once: a new field is added here and nowhere else.
const std::vector<Field>& fields() {
  // Built once, at the first call. The names are the JSON keys and may differ from the member, as
  // "_W" does from W.
  static const std::vector<Field> table = {
      field("_W", &AppState::W, read_int),
      field("_H", &AppState::H, read_int),
      field("webservice_url", &AppState::webservice_url, read_text),
      field("sou", &AppState::sou, read_int),
      field("sd1", &AppState::sd1, read_handle<px::SoundId>),
      field("sd2", &AppState::sd2, read_handle<px::SoundId>),
      field("tmr_sound", &AppState::tmr_sound, read_handle<px::TimerId>),
      field("rem_sou", &AppState::rem_sou, read_int),
      field("phase", &AppState::phase, read_value),
      field("store_date", &AppState::store_date, read_text),
      field("block_name", &AppState::block_name, read_list),
      field("block_count", &AppState::block_count, read_optional_int),
      field("blk_nm", &AppState::blk_nm, read_optional_text),
      field("block_name_send", &AppState::block_name_send, read_text),
      field("down", &AppState::down, read_value),
      field("go_from", &AppState::go_from, read_int),
      field("zip_index", &AppState::zip_index, read_int),
      field("question_index", &AppState::question_index, read_value),
      field("sel_dr_nm", &AppState::sel_dr_nm, read_optional_text),
      field("que", &AppState::que, read_list),
      field("index_count", &AppState::index_count, read_int),
      field("que_count", &AppState::que_count, read_int),
      field("scr_coun", &AppState::scr_coun, read_int),
      field("prev_scr_truth", &AppState::prev_scr_truth, read_optional_int),
      field("truth_toggle", &AppState::truth_toggle, read_optional_int),
      field("img_height", &AppState::img_height, read_int),
      field("op_qu", &AppState::op_qu, read_list),
      field("status", &AppState::status, read_list),
      field("k_opn", &AppState::k_opn, read_int),
  };
  return table;
}

}  // namespace

nlohmann::json AppState::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  for (const Field& f : fields()) out[f.name] = f.get(*this);
  return out;
}

bool AppState::set(const std::string& name, const nlohmann::json& value) {
  for (const Field& f : fields())
    if (name == f.name) return f.set(*this, value);
  return false;
}

}  // namespace pondrix
