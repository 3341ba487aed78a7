/*
 * Carries out the driver commands that both executors share, each overload reading or setting the
 * app and returning its outcome as an Answer. Nothing is printed here: the caller turns a failure
 * into an exit code or an error line. The functions in records_ hide which backend supplies the
 * sounds and requests.
 */
#include "app/driver/driver_queries.h"

#include "app/driver/display_tree.h"
#include "app/driver/driver_lines.h"

namespace pondrix::driver {

namespace {

// The to_json overloads for sound and request records must be declared above this template: their
// types live in px, so argument-dependent lookup would not find functions in driver. The one for
// TreeEntry is found through its own namespace.
template <class Records>
Answer one_line_each(const Records& records) {
  Answer answer;
  for (const auto& record : records) answer.lines += to_json(record).dump() + '\n';
  return answer;
}

}  // namespace

Answer DriverQueries::operator()(const ShowScene&) const {
  return Answer::line(platform().scenes().current_name());
}

Answer DriverQueries::operator()(const ExpectScene& c) const {
  const std::string& scene = platform().scenes().current_name();
  if (scene == c.name) return Answer::nothing();
  return Answer::failed("expected scene " + c.name + ", the scene is \"" + scene + "\"");
}

Answer DriverQueries::operator()(const ShowAlert&) const {
  const px::Alert* alert = platform().native().open_alert();
  if (!alert) return Answer::line("none");
  const nlohmann::ordered_json j = {
      {"title", alert->title}, {"message", alert->message}, {"buttons", alert->buttons}};
  return Answer::line(j.dump());
}

Answer DriverQueries::operator()(const Press& c) const {
  if (platform().native().press_alert_button(c.button)) return Answer::nothing();
  return Answer::failed("no open alert has a button " + std::to_string(c.button));
}

Answer DriverQueries::operator()(const ShowState&) const {
  return Answer::line(app_.state.to_json().dump());
}

Answer DriverQueries::operator()(const ShowTree&) const {
  return one_line_each(display_tree(platform()));
}

Answer DriverQueries::operator()(const ShowAudio&) const {
  return one_line_each(records_.take_audio_events());
}

Answer DriverQueries::operator()(const ShowRequests&) const {
  return one_line_each(records_.take_requests());
}

Answer DriverQueries::operator()(const Set& c) const {
  // A refused field or value counts as malformed, so a script ends with exit 2, not 1.
  if (app_.state.set(c.field, c.value)) return Answer::nothing();
  return Answer::malformed("no app-state field " + c.field + " takes " + c.value.dump());
}

Answer DriverQueries::operator()(const Day& c) const {
  platform().device().set_day_of_month(c.day);
  return Answer::nothing();
}

}  // namespace pondrix::driver
