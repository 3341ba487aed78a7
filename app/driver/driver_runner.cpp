/*
 * Executes a driver script from a stream: run_script reads a line, parse_line turns it into a
 * command or an error, and Runner passes the command to the handler for its type. A handler
 * returns an empty optional to carry on, or an exit code that ends the loop. Results go to `out`
 * and failures to `err`. Each line is parsed only when it is reached, so the commands before a
 * malformed line have already run.
 */
#include "app/driver/driver_runner.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "app/driver/display_tree.h"
#include "app/driver/driver_lines.h"
#include "app/driver/driver_script.h"

namespace pondrix::driver {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitMalformed = 2;

// Joins several lambdas into one callable, from which std::visit picks the overload for the
// command's type. A new alternative in Command does not compile until Runner::run has a lambda for
// it.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Reads one line of at most kMaxLineBytes + 1 bytes (the excess is skipped, and the
// parser refuses the line as too long). False at the end of input.
bool read_line(std::istream& in, std::string& line) {
  line.clear();
  // Peeking first tells the end of input from an empty line: "a\n\nb" gives "a", "" and "b", and a
  // last line without a newline still counts.
  if (in.peek() == std::char_traits<char>::eof()) return false;
  // A line of 5000 bytes is kept as 4097, one more than parse_line accepts; the rest is still
  // consumed, so the next call starts at the next line.
  for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get())
    if (line.size() <= kMaxLineBytes) line.push_back(static_cast<char>(c));
  return true;
}

class Runner {
 public:
  Runner(std::ostream& out, std::ostream& err, HeadlessApp& app)
      : out_(out), err_(err), app_(app) {}

  // Must be called before run or fail, since error messages quote this number.
  void at_line(long number) { line_ = number; }

  // The exit code when the command ends the run.
  std::optional<int> run(const Command& command) {
    return std::visit(
        Overloaded{
            [](const Nothing&) -> std::optional<int> { return std::nullopt; },
            [this](const Wait& c) { return wait(c); },
            [this](const Settle& c) { return settle(c); },
            [this](const Tap& c) { return tap(c); },
            [this](const Drag& c) { return drag(c); },
            [this](const ShowScene&) { return print(scene()); },
            [this](const ExpectScene& c) { return expect_scene(c); },
            [this](const ShowAlert&) { return show_alert(); },
            [this](const Press& c) { return press(c); },
            [this](const ShowState&) { return print(app_.app().state.to_json().dump()); },
            [this](const ShowTree&) { return show_tree(); },
            [this](const ShowAudio&) { return show_audio(); },
            [this](const ShowRequests&) { return show_requests(); },
            [this](const Shot& c) { return shot(c); },
            [this](const Set& c) { return set(c); },
            [this](const Go& c) { return go(c); },
            [this](const Day& c) { return day(c); },
            [this](const Echo& c) { return print(c.text); },
            [](const Quit&) -> std::optional<int> { return kExitOk; },
        },
        command);
  }

  // Hands `code` back so that a caller can report and return in one statement.
  int fail(int code, const std::string& message) {
    err_ << "pondrix: line " << line_ << ": " << message << std::endl;
    return code;
  }

 private:
  px::Platform& platform() { return app_.platform(); }
  px::HeadlessBackend& backend() { return app_.backend(); }
  std::string scene() { return platform().scenes().current_name(); }

  // The empty result means "carry on", which lets a handler end with `return print(...)`. Flushing
  // is left to run_script.
  std::optional<int> print(const std::string& text) {
    out_ << text << '\n';
    return std::nullopt;
  }

  std::optional<int> wait(const Wait& c) {
    backend().advance(platform(), c.ms);
    return std::nullopt;
  }

  std::optional<int> settle(const Settle& c) {
    if (backend().settle(platform(), c.ms)) return std::nullopt;
    return fail(kExitFailed, "still busy after " + std::to_string(c.ms) + " ms");
  }

  std::optional<int> tap(const Tap& c) {
    backend().tap(platform(), {c.x, c.y});
    return std::nullopt;
  }

  std::optional<int> drag(const Drag& c) {
    backend().drag(platform(), {c.x1, c.y1}, {c.x2, c.y2}, c.ms);
    return std::nullopt;
  }

  std::optional<int> expect_scene(const ExpectScene& c) {
    if (scene() == c.name) return std::nullopt;
    return fail(kExitFailed, "expected scene " + c.name + ", the scene is \"" + scene() + "\"");
  }

  std::optional<int> show_alert() {
    const px::Alert* alert = platform().native().open_alert();
    if (!alert) return print("none");
    nlohmann::ordered_json j = {
        {"title", alert->title}, {"message", alert->message}, {"buttons", alert->buttons}};
    return print(j.dump());
  }

  std::optional<int> press(const Press& c) {
    if (platform().native().press_alert_button(c.button)) return std::nullopt;
    return fail(kExitFailed, "no open alert has a button " + std::to_string(c.button));
  }

  std::optional<int> show_tree() {
    for (const TreeEntry& entry : display_tree(platform())) print(to_json(entry).dump());
    return std::nullopt;
  }

  std::optional<int> show_audio() {
    for (const auto& e : backend().take_audio_events()) print(to_json(e).dump());
    return std::nullopt;
  }

  std::optional<int> show_requests() {
    for (const auto& r : app_.take_requests()) print(to_json(r).dump());
    return std::nullopt;
  }

  std::optional<int> shot(const Shot& c) {
    if (backend().shot(platform(), c.file)) return std::nullopt;
    return fail(kExitFailed, "could not write " + c.file);
  }

  std::optional<int> set(const Set& c) {
    // A field or value the state does not take ends the run with 2, like a line that does not
    // parse, and not with 1 like a failed expectation.
    if (app_.app().state.set(c.field, c.value)) return std::nullopt;
    return fail(kExitMalformed, "no app-state field " + c.field + " takes " + c.value.dump());
  }

  std::optional<int> go(const Go& c) {
    platform().scenes().go_to(c.scene, c.slide);
    backend().run_frame(platform());  // the switch is carried out within a frame
    return std::nullopt;
  }

  std::optional<int> day(const Day& c) {
    platform().device().set_day_of_month(c.day);
    return std::nullopt;
  }

  std::ostream& out_;
  std::ostream& err_;
  HeadlessApp& app_;
  // Counts from 1 once run_script has set it.
  long line_ = 0;
};

}  // namespace

int run_script(std::istream& in, std::ostream& out, std::ostream& err, HeadlessApp& app) {
  Runner runner(out, err, app);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // script.
  for (long number = 1; read_line(in, line); number++) {
    runner.at_line(number);
    Parsed parsed = parse_line(line);
    if (const auto* bad = std::get_if<ParseError>(&parsed))
      return runner.fail(kExitMalformed, bad->message);
    std::optional<int> exit_code = runner.run(std::get<Command>(parsed));
    // Flushed before the exit code is looked at, so the output of the command that ends the run is
    // delivered as well.
    out.flush();
    if (exit_code) return *exit_code;
  }
  return kExitOk;
}

}  // namespace pondrix::driver
