/*
 * Answers one driver line at a time for the page: the text is parsed, the command is visited with
 * the shared queries and a few handlers for the browser, and the Answer comes back as text. No
 * handler here moves the clock, so settle tells the state at the moment of the call and go asks
 * for a switch that a later frame makes. Browser openings gather in openings_ until a requests
 * command takes them.
 */
#include "app/driver/web_driver.h"

#include <utility>
#include <variant>

#include "app/driver/driver_lines.h"
#include "app/driver/driver_script.h"
#include "platform/backends/web/web_storage.h"
#include "platform/base64.h"

namespace pondrix::driver {

namespace {

Answer not_in_the_browser() {
  return Answer::failed("not in the browser: send touch events, and let the browser's clock run");
}

}  // namespace

// The closures keep this object's address, so the driver has to stay where it was built: in a copy
// they would still read the first one's backend and openings.
WebDriver::WebDriver(App& app, px::WebBackend& backend)
    : app_(app),
      backend_(backend),
      queries_(app, DriverRecords{
                        .take_audio_events = [this] { return backend_.take_audio_events(); },
                        .take_requests =
                            [this] {
                              // The exchange leaves openings_ empty, so each opening is reported
                              // once.
                              return requests_by_time(app_.platform.http(),
                                                      std::exchange(openings_, {}));
                            },
                    }) {}

void WebDriver::record_opening(std::string url) {
  openings_.push_back({app_.platform.now_ms(), std::move(url)});
}

bool WebDriver::busy() const {
  return app_.platform.busy() || px::persistent_folder_busy();
}

Answer WebDriver::run(const Command& command) {
  return std::visit(Overloaded{
                        queries_,
                        [](const Wait&) { return not_in_the_browser(); },
                        [this](const Settle&) { return Answer::line(busy() ? "busy" : "idle"); },
                        [](const Tap&) { return not_in_the_browser(); },
                        [](const Drag&) { return not_in_the_browser(); },
                        [this](const Shot&) {
                          auto png = backend_.shot_png(app_.platform);
                          if (!png) return Answer::failed("the screen could not be read back");
                          return Answer::line("data:image/png;base64," + px::encode_base64(*png));
                        },
                        [this](const Go& c) {
                          app_.platform.scenes().go_to(c.scene,
                                                       c.slide);  // carried out at the next frame
                          return Answer::nothing();
                        },
                        [](const Quit&) { return not_in_the_browser(); },
                    },
                    command);
}

std::string WebDriver::answer(std::string_view text) {
  Parsed parsed = parse_line(text);
  const Answer answer = std::holds_alternative<ParseError>(parsed)
                            ? Answer::malformed(std::get<ParseError>(parsed).message)
                            : run(std::get<Command>(parsed));
  // Both kinds of failure read the same to the page; the distinction matters to the headless
  // runner's exit codes.
  if (!answer.failure) return answer.lines;
  return answer.lines + "error: " + answer.reason + "\n";
}

}  // namespace pondrix::driver
