/*
 * Turns sound and request records into JSON and merges browser openings into the HTTP log by time.
 */
#include "app/driver/driver_lines.h"

#include <algorithm>

namespace pondrix::driver {

nlohmann::ordered_json to_json(const px::AudioEventRecord& e) {
  nlohmann::ordered_json line = {
      {"t", e.t}, {"event", e.event}, {"handle", e.handle}, {"path", e.path}, {"mode", e.mode}};
  // An event without a gain prints neither key, not a null.
  if (e.gain) {
    line["gain"] = *e.gain;
    line["ms"] = e.fade_ms;
  }
  return line;
}

nlohmann::ordered_json to_json(const px::RequestRecord& r) {
  return {{"t", r.t}, {"method", r.method}, {"url", r.url}};
}

std::vector<px::RequestRecord> requests_by_time(px::HttpClient& http,
                                                std::vector<px::UrlOpenRecord> openings) {
  auto log = http.take_log();
  for (auto& opening : openings) log.push_back({opening.t, "OPEN", std::move(opening.url)});
  // The openings were appended last, so a stable sort leaves a request at 50 ahead of an opening
  // at 50.
  std::stable_sort(
      log.begin(), log.end(),
      [](const px::RequestRecord& a, const px::RequestRecord& b) { return a.t < b.t; });
  return log;
}

}  // namespace pondrix::driver
