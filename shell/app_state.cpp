#include "shell/app_state.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

namespace pondrix {

std::string Value::text() const {
  if (is_text()) return std::get<std::string>(v_);
  if (!is_number()) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14g", std::get<double>(v_));
  return buf;
}

nlohmann::json Value::to_json() const {
  if (is_text()) return std::get<std::string>(v_);
  if (is_number()) {
    double n = std::get<double>(v_);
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
  if (k == 0) return;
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
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) {
    out = static_cast<Id>(j.get<uint64_t>());
  } else {
    int64_t n = j.get<int64_t>();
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
  if (!j.is_null() && !j.is_string() && !j.is_number()) return false;
  out = Value::from_json(j);
  return true;
}

bool read_list(const nlohmann::json& j, TextList& out) {
  if (!j.is_array()) return false;
  TextList list;
  for (const auto& e : j) {
    if (!e.is_string()) return false;
    list.push_back(e.get<std::string>());
  }
  out = std::move(list);
  return true;
}

using Setter = std::function<bool(AppState&, const nlohmann::json&)>;

template <typename T>
Setter field(T AppState::*member, bool (*read)(const nlohmann::json&, T&)) {
  return [member, read](AppState& s, const nlohmann::json& j) { return read(j, s.*member); };
}

const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      {"_W", field(&AppState::W, read_int)},
      {"_H", field(&AppState::H, read_int)},
      {"webservice_url", field(&AppState::webservice_url, read_text)},
      {"sou", field(&AppState::sou, read_int)},
      {"sd1", field(&AppState::sd1, read_handle<px::SoundId>)},
      {"sd2", field(&AppState::sd2, read_handle<px::SoundId>)},
      {"tmr_sound", field(&AppState::tmr_sound, read_handle<px::TimerId>)},
      {"rem_sou", field(&AppState::rem_sou, read_int)},
      {"phase", field(&AppState::phase, read_value)},
      {"store_date", field(&AppState::store_date, read_text)},
      {"block_name", field(&AppState::block_name, read_list)},
      {"block_count", field(&AppState::block_count, read_optional_int)},
      {"blk_nm", field(&AppState::blk_nm, read_optional_text)},
      {"block_name_send", field(&AppState::block_name_send, read_text)},
      {"down", field(&AppState::down, read_value)},
      {"go_from", field(&AppState::go_from, read_int)},
      {"zip_index", field(&AppState::zip_index, read_int)},
      {"question_index", field(&AppState::question_index, read_value)},
      {"sel_dr_nm", field(&AppState::sel_dr_nm, read_optional_text)},
      {"que", field(&AppState::que, read_list)},
      {"index_count", field(&AppState::index_count, read_int)},
      {"que_count", field(&AppState::que_count, read_int)},
      {"scr_coun", field(&AppState::scr_coun, read_int)},
      {"prev_scr_truth", field(&AppState::prev_scr_truth, read_optional_int)},
      {"truth_toggle", field(&AppState::truth_toggle, read_optional_int)},
      {"img_height", field(&AppState::img_height, read_int)},
      {"op_qu", field(&AppState::op_qu, read_list)},
      {"status", field(&AppState::status, read_list)},
      {"k_opn", field(&AppState::k_opn, read_int)},
  };
  return table;
}

}  // namespace

nlohmann::json AppState::to_json() const {
  return {
      {"_W", W},
      {"_H", H},
      {"webservice_url", webservice_url},
      {"sou", sou},
      {"sd1", or_null(sd1)},
      {"sd2", or_null(sd2)},
      {"tmr_sound", or_null(tmr_sound)},
      {"rem_sou", rem_sou},
      {"phase", phase.to_json()},
      {"store_date", store_date},
      {"block_name", block_name},
      {"block_count", or_null(block_count)},
      {"blk_nm", or_null(blk_nm)},
      {"block_name_send", block_name_send},
      {"down", down.to_json()},
      {"go_from", go_from},
      {"zip_index", zip_index},
      {"question_index", question_index.to_json()},
      {"sel_dr_nm", or_null(sel_dr_nm)},
      {"que", que},
      {"index_count", index_count},
      {"que_count", que_count},
      {"scr_coun", scr_coun},
      {"prev_scr_truth", or_null(prev_scr_truth)},
      {"truth_toggle", or_null(truth_toggle)},
      {"img_height", img_height},
      {"op_qu", op_qu},
      {"status", status},
      {"k_opn", k_opn},
  };
}

bool AppState::set(const std::string& field, const nlohmann::json& value) {
  auto it = setters().find(field);
  return it != setters().end() && it->second(*this, value);
}

}  // namespace pondrix
