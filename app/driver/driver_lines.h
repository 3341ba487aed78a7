#pragma once
// The driver's record lines, the same from the headless runner and the browser's page:
// `audio` prints one line per sound event, `requests` one per request.

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/sdl/recording_audio.h"
#include "platform/http_client.h"

namespace pondrix::driver {

// {"t","event","handle","path","mode"}
nlohmann::ordered_json to_json(const px::AudioEventRecord& event);
// {"t","method","url"}
nlohmann::ordered_json to_json(const px::RequestRecord& request);

// The requests `http` logged since the last call and the browser openings given (method
// "OPEN"), by time; at one time the requests come first.
std::vector<px::RequestRecord> requests_by_time(px::HttpClient& http,
                                                std::vector<px::UrlOpenRecord> openings);

}  // namespace pondrix::driver
