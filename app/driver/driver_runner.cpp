/*
 * Reads a driver script a line at a time and carries out each command before reading the next.
 * Runner visits the parsed command with the shared queries and its own handlers for the clock,
 * touches, scene switches and shots, and each of these yields an Answer. finish writes that out
 * and decides whether the run goes on. The first failure or malformed line ends the run, with the
 * earlier commands already carried out.
 */
#include "app/driver/driver_runner.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "app/driver/driver_queries.h"
#include "app/driver/driver_script.h"

namespace pondrix::driver {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitMalformed = 2;

// Reads one line of at most kMaxLineBytes + 1 bytes (the excess is skipped, and the
// parser refuses the line as too long). False at the end of input.
bool read_line(std::istream& in, std::string& line) {
  line.clear();
  // Peeking first keeps a final newline from yielding an extra empty line: "quit" is one line with
  // or without a newline after it.
  if (in.peek() == std::char_traits<char>::eof()) return false;
  for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get())
    if (line.size() <= kMaxLineBytes) line.push_back(static_cast<char>(c));
  return true;
}

class Runner {
 public:
  Runner(std::ostream& out, std::ostream& err, HeadlessApp& app)
      : out_(out),
        err_(err),
        app_(app),
        queries_(app.app(),
                 DriverRecords{
                     .take_audio_events = [&app] { return app.backend().take_audio_events(); },
                     .take_requests = [&app] { return app.take_requests(); },
                 }) {}

  void at_line(long number) { line_ = number; }

  // The exit code when the command ends the run.
  std::optional<int> run(const Command& command) {
    // The visitor gets a copy of queries_ for each command. The copy refers to the same app and
    // backend, but anything DriverQueries might come to store in itself would be lost with the
    // copy when the command ends.
    return finish(std::visit(Overloaded{
                                 queries_,
                                 [this](const Wait& c) { return wait(c); },
                                 [this](const Settle& c) { return settle(c); },
                                 [this](const Tap& c) { return tap(c); },
                                 [this](const Drag& c) { return drag(c); },
                                 [this](const Shot& c) { return shot(c); },
                                 [this](const Go& c) { return go(c); },
                                 [](const Quit&) { return Answer::end_of_run(); },
                             },
                             command));
  }

  int fail(int code, const std::string& message) {
    err_ << "pondrix: line " << line_ << ": " << message << std::endl;
    return code;
  }

 private:
  px::Platform& platform() { return app_.platform(); }
  px::HeadlessBackend& backend() { return app_.backend(); }

  // Output is written before the failure is looked at, so an answer holding both shows both. An
  // empty result means the run goes on.
  std::optional<int> finish(const Answer& answer) {
    out_ << answer.lines;
    if (answer.failure)
      return fail(*answer.failure == Failure::failed ? kExitFailed : kExitMalformed, answer.reason);
    if (answer.ends_run) return kExitOk;
    return std::nullopt;
  }

  Answer wait(const Wait& c) {
    backend().advance(platform(), c.ms);
    return Answer::nothing();
  }

  Answer settle(const Settle& c) {
    if (backend().settle(platform(), c.ms)) return Answer::nothing();
    return Answer::failed("still busy after " + std::to_string(c.ms) + " ms");
  }

  Answer tap(const Tap& c) {
    backend().tap(platform(), {c.x, c.y});
    return Answer::nothing();
  }

  Answer drag(const Drag& c) {
    backend().drag(platform(), {c.x1, c.y1}, {c.x2, c.y2}, c.ms);
    return Answer::nothing();
  }

  Answer shot(const Shot& c) {
    if (backend().shot(platform(), c.file)) return Answer::nothing();
    return Answer::failed("could not write " + c.file);
  }

  Answer go(const Go& c) {
    platform().scenes().go_to(c.scene, c.slide);
    backend().run_frame(platform());  // the switch is carried out within a frame
    return Answer::nothing();
  }

  std::ostream& out_;
  std::ostream& err_;
  HeadlessApp& app_;
  DriverQueries queries_;
  long line_ = 0;
};

}  // namespace

int run_script(std::istream& in, std::ostream& out, std::ostream& err, HeadlessApp& app) {
  Runner runner(out, err, app);
  std::string line;
  // Blank lines and comments are counted too, since they come through read_line like commands, so
  // the number in an error matches the script's own.
  for (long number = 1; read_line(in, line); number++) {
    runner.at_line(number);
    Parsed parsed = parse_line(line);
    if (const auto* bad = std::get_if<ParseError>(&parsed))
      return runner.fail(kExitMalformed, bad->message);
    std::optional<int> exit_code = runner.run(std::get<Command>(parsed));
    // Flushed ahead of the exit check, so that the command that ends the run has its output
    // delivered as well.
    out.flush();
    if (exit_code) return *exit_code;
  }
  return kExitOk;
}

}  // namespace pondrix::driver
