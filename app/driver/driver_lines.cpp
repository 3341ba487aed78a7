/*
 * Turns sound-event and request records into JSON objects whose keys print in the order written
 * here.
 */
#include "app/driver/driver_lines.h"

namespace pondrix::driver {

nlohmann::ordered_json to_json(const px::AudioEventRecord& e) {
  return {{"t", e.t}, {"event", e.event}, {"handle", e.handle}, {"path", e.path}, {"mode", e.mode}};
}

nlohmann::ordered_json to_json(const px::RequestRecord& r) {
  return {{"t", r.t}, {"method", r.method}, {"url", r.url}};
}

}  // namespace pondrix::driver
