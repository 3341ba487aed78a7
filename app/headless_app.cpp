/*
 * Launches the host and then runs one frame, and joins HTTP requests with opened addresses by
 * time.
 */
#include "app/headless_app.h"

#include "app/driver/driver_lines.h"

namespace pondrix {

void HeadlessApp::launch() {
  host_.launch();
  backend_.run_frame(platform());
}

std::vector<px::RequestRecord> HeadlessApp::take_requests() {
  return driver::requests_by_time(platform().http(), backend_.take_opened_urls());
}

}  // namespace pondrix
