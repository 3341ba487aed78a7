/*
 * Runs driver commands sent by the browser page and returns their output as text. answer parses
 * the line with the parser the headless driver uses, then tests for one command type after another
 * and returns from the branch that matches; an empty string means success with nothing to print.
 * Openings given to record_opening wait in openings_ until a `requests` command reports them.
 */
#include "app/driver/web_driver.h"

#include <algorithm>
#include <variant>

#include "app/driver/display_tree.h"
#include "app/driver/driver_lines.h"
#include "app/driver/driver_script.h"
#include "platform/backends/web/web_storage.h"
#include "platform/base64.h"

namespace pondrix::driver {

namespace {

std::string line_of(const std::string& text) {
  return text + "\n";
}

std::string refused(const std::string& why) {
  return line_of("error: " + why);
}

}  // namespace

void WebDriver::record_opening(std::string url) {
  // The time stamp decides where the opening is placed among the HTTP requests.
  openings_.push_back({app_.platform.now_ms(), "OPEN", std::move(url)});
}

bool WebDriver::busy() const {
  return app_.platform.busy() || px::persistent_folder_busy();
}

std::string WebDriver::answer(std::string_view text) {
  Parsed parsed = parse_line(text);
  if (const auto* bad = std::get_if<ParseError>(&parsed)) return refused(bad->message);
  px::Platform& platform = app_.platform;
  const Command& command = std::get<Command>(parsed);
  if (std::holds_alternative<ShowScene>(command)) return line_of(platform.scenes().current_name());
  if (const auto* expect = std::get_if<ExpectScene>(&command)) {
    const std::string scene = platform.scenes().current_name();
    return scene == expect->name
               ? ""
               : refused("expected scene " + expect->name + ", the scene is \"" + scene + "\"");
  }
  // The number in `settle 500` is checked by the parser but has no effect here.
  if (std::holds_alternative<Settle>(command)) return line_of(busy() ? "busy" : "idle");
  if (std::holds_alternative<ShowState>(command)) return line_of(app_.state.to_json().dump());
  if (std::holds_alternative<ShowAlert>(command)) {
    const px::Alert* alert = platform.native().open_alert();
    if (!alert) return line_of("none");
    nlohmann::ordered_json j = {
        {"title", alert->title}, {"message", alert->message}, {"buttons", alert->buttons}};
    return line_of(j.dump());
  }
  if (const auto* press = std::get_if<Press>(&command))
    return platform.native().press_alert_button(press->button)
               ? ""
               : refused("no open alert has a button " + std::to_string(press->button));
  if (std::holds_alternative<ShowTree>(command)) {
    std::string out;
    for (const TreeEntry& entry : display_tree(platform)) out += line_of(to_json(entry).dump());
    return out;
  }
  if (std::holds_alternative<ShowRequests>(command)) {
    auto log = platform.http().take_log();
    // Openings join the log and are cleared at once, so each is reported a single time.
    log.insert(log.end(), openings_.begin(), openings_.end());
    openings_.clear();
    // Stable, so records with equal times keep their order, requests ahead of openings: requests
    // at 5 and 9 with an opening at 5 print as request, opening, request.
    std::stable_sort(log.begin(), log.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    std::string out;
    for (const auto& r : log) out += line_of(to_json(r).dump());
    return out;
  }
  if (std::holds_alternative<ShowAudio>(command)) {
    std::string out;
    for (const auto& e : backend_.take_audio_events()) out += line_of(to_json(e).dump());
    return out;
  }
  // The parser still demands a name after `shot`, although it is not used here.
  if (std::holds_alternative<Shot>(command)) {
    auto png = backend_.shot_png(platform);
    if (!png) return refused("the screen could not be read back");
    return line_of("data:image/png;base64," + px::encode_base64(*png));
  }
  if (const auto* set = std::get_if<Set>(&command))
    return app_.state.set(set->field, set->value)
               ? ""
               : refused("no app-state field " + set->field + " takes " + set->value.dump());
  if (const auto* go = std::get_if<Go>(&command)) {
    platform.scenes().go_to(go->scene, go->slide);  // carried out at the next frame
    return "";
  }
  if (const auto* day = std::get_if<Day>(&command)) {
    platform.device().set_day_of_month(day->day);
    return "";
  }
  if (const auto* echo = std::get_if<Echo>(&command)) return line_of(echo->text);
  if (std::holds_alternative<Nothing>(command)) return "";
  // Reached by `wait`, `tap`, `drag` and also `quit`, which have no branch above.
  return refused("not in the browser: send touch events, and let the browser's clock run");
}

}  // namespace pondrix::driver
