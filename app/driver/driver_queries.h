#pragma once
// The commands that the headless runner and the browser's page carry out alike: those
// that read the app (scene, expect-scene, alert, state, tree, audio, requests, echo) and
// those that set it without moving the clock (press, set, day). Each executor visits
// the whole command variant with these and its own handlers (the clock, touches, go,
// settle, shot, quit):
//
//   std::visit(Overloaded{queries, [](const Wait& c) { ... }, ...}, command)
//
// so that a new command compiles only once both executors handle it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/driver_script.h"
#include "platform/backends/sdl/recording_audio.h"
#include "platform/http_client.h"
#include "shell/app.h"

namespace pondrix::driver {

// How a command went wrong: the runner ends with exit 1 (failed) or exit 2 (malformed);
// the page answers "error: " and the reason.
enum class Failure { failed, malformed };

// A command's output, or why it failed.
struct Answer {
  std::string lines{};  // each ending in '\n'
  std::optional<Failure> failure{};
  std::string reason{};   // with a failure: what went wrong, for the one error line
  bool ends_run = false;  // `quit`

  static Answer nothing() { return {}; }
  static Answer end_of_run() { return {.ends_run = true}; }
  static Answer line(const std::string& text) { return {text + '\n'}; }
  static Answer failed(std::string reason) { return {"", Failure::failed, std::move(reason)}; }
  static Answer malformed(std::string reason) {
    return {"", Failure::malformed, std::move(reason)};
  }
};

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// What the queries take from the backend: the sound events and the requests (HTTP and
// browser openings, by time) since the last call of each.
struct DriverRecords {
  std::function<std::vector<px::AudioEventRecord>()> take_audio_events;
  std::function<std::vector<px::RequestRecord>()> take_requests;
};

class DriverQueries {
 public:
  DriverQueries(App& app, DriverRecords records) : app_(app), records_(std::move(records)) {}

  Answer operator()(const Nothing&) const { return Answer::nothing(); }
  Answer operator()(const ShowScene&) const;
  Answer operator()(const ExpectScene& c) const;
  Answer operator()(const ShowAlert&) const;
  Answer operator()(const Press& c) const;
  Answer operator()(const ShowState&) const;
  Answer operator()(const ShowTree&) const;
  Answer operator()(const ShowAudio&) const;
  Answer operator()(const ShowRequests&) const;
  Answer operator()(const Set& c) const;
  Answer operator()(const Day& c) const;
  Answer operator()(const Echo& c) const { return Answer::line(c.text); }

 private:
  px::Platform& platform() const { return app_.platform; }

  App& app_;
  DriverRecords records_;
};

}  // namespace pondrix::driver
