#pragma once
// The driver's language in the browser: the page hands one line in and gets its output
// back, so browser tests speak the same commands as headless scripts. The page runs on
// the browser's clock and takes real touches, so the commands that move the clock or
// touch (wait, tap, drag) are refused: tests send touch events. `settle` answers at
// once, "busy" or "idle", for a test to poll. `go` switches at the next frame. `shot
// NAME` writes no file (the page's files are not the test's): it answers one line, the
// current frame at 768x1024 as a PNG in a "data:image/png;base64," address, which the
// test decodes. The other commands are answered as the headless driver answers them
// (driver_queries.h).

#include <string>
#include <string_view>
#include <vector>

#include "app/driver/driver_queries.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/web/web_backend.h"
#include "shell/app.h"

namespace pondrix::driver {

class WebDriver {
 public:
  WebDriver(App& app, px::WebBackend& backend);

  // The command's output lines, each ending in '\n'; a refused or malformed line
  // answers one line starting "error: ".
  std::string answer(std::string_view line);

  // Browser openings, reported by `requests` as method "OPEN".
  void record_opening(std::string url);

  // True while a request, download, extraction or slide is under way, or the documents
  // folder waits to be written to the browser's storage.
  bool busy() const;

 private:
  Answer run(const Command& command);

  App& app_;
  px::WebBackend& backend_;
  std::vector<px::UrlOpenRecord> openings_;
  DriverQueries queries_;
};

}  // namespace pondrix::driver
