#include "app/driver/driver_lines.h"

namespace pondrix::driver {

nlohmann::ordered_json to_json(const px::AudioEventRecord& e) {
  nlohmann::ordered_json line = {
      {"t", e.t}, {"event", e.event}, {"handle", e.handle}, {"path", e.path}, {"mode", e.mode}};
  if (e.gain) {
    line["gain"] = *e.gain;
    line["ms"] = e.fade_ms;
  }
  return line;
}

nlohmann::ordered_json to_json(const px::RequestRecord& r) {
  return {{"t", r.t}, {"method", r.method}, {"url", r.url}};
}

}  // namespace pondrix::driver
