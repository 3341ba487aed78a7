/*
 * Turns one script line into a typed command or an error message, without touching the app.
 * parse_line filters the line, splits off its first word and looks that up in the parsers() table;
 * the parser found there gets the remaining words and also the raw remainder. The helpers for
 * numbers and sides answer a bad value with an empty optional, which the calling parser turns into
 * its own message. Words are views into the caller's line, so a command that keeps text copies it
 * into a string.
 */
#include "app/driver/driver_script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/json.h"

namespace pondrix::driver {

namespace {

// Longest name accepted, and also how much of an unknown command's name the error repeats.
constexpr size_t kMaxNameBytes = 64;

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of `s` and what follows it (not trimmed).
std::pair<std::string_view, std::string_view> split_word(std::string_view s) {
  // Trimming both ends drops trailing blanks as well: "  echo  a " gives "echo" and "  a". With
  // nothing but blanks, both parts are empty.
  s = trim(s);
  size_t end = 0;
  while (end < s.size() && !is_space(s[end])) end++;
  return {s.substr(0, end), s.substr(end)};
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    auto [word, tail] = split_word(s);
    // An empty word means only blanks were left, which is what ends the loop.
    if (word.empty()) return out;
    out.push_back(word);
    s = tail;
  }
}

// The whole text must be a decimal integer from lo to hi, both included. from_chars takes no
// leading '+' or blank, reports overflow through `ec`, and stops early on "12ms", which the check
// of `end` then refuses.
std::optional<int64_t> whole_number(std::string_view s, int64_t lo, int64_t hi) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

#if defined(__EMSCRIPTEN__)
// The browser build's C++ library has no from_chars for floating point; strtof reads
// the same forms once a leading '+' or space and the hexadecimal forms are refused.
std::optional<float> read_float(std::string_view s) {
  if (s.empty() || s.front() == '+' || s.find_first_of(" \t\n\r\f\vxX") != s.npos)
    return std::nullopt;
  // strtof needs a terminated string, which a view does not promise.
  const std::string text(s);
  char* end = nullptr;
  // strtof signals an out-of-range value through errno and does not reset it on success, so an
  // older error must be cleared first.
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
  return v;
}
#else
std::optional<float> read_float(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
#endif

std::optional<float> coordinate(std::string_view s) {
  const std::optional<float> v = read_float(s);
  // "inf" and "nan" read as floats. The range test alone would let nan through, because comparing
  // it with the limit gives false.
  if (!v || !std::isfinite(*v) || std::abs(*v) > kMaxCoordinate) return std::nullopt;
  return v;
}

bool is_name(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameBytes) return false;
  for (char c : s) {
    // Written as ASCII ranges so that the answer does not depend on the locale, as it would with
    // std::isalnum.
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<px::Slide> side(std::string_view s) {
  if (s == "left") return px::Slide::from_left;
  if (s == "right") return px::Slide::from_right;
  if (s == "top") return px::Slide::from_top;
  if (s == "bottom") return px::Slide::from_bottom;
  return std::nullopt;
}

ParseError error(std::string message) {
  return ParseError{std::move(message)};
}

// Each parser gets the words after the command (and the raw rest for the commands
// that take free text).
using Args = std::vector<std::string_view>;
using Parser = std::function<Parsed(const Args&, std::string_view rest)>;

// For commands that are a bare word: the caller passes the finished command, which is returned
// unless more words follow.
Parsed no_arguments(const Args& args, Command command, std::string_view usage) {
  if (!args.empty()) return error("usage: " + std::string(usage));
  return command;
}

Parsed parse_wait(const Args& args, std::string_view) {
  if (args.size() != 1) return error("usage: wait MS");
  auto ms = whole_number(args[0], 0, kMaxWaitMs);
  if (!ms) return error("MS must be a whole number from 0 to " + std::to_string(kMaxWaitMs));
  return Wait{*ms};
}

Parsed parse_settle(const Args& args, std::string_view) {
  if (args.size() > 1) return error("usage: settle [MS]");
  // Without a number the command keeps its default of kDefaultSettleMs.
  if (args.empty()) return Settle{};
  auto ms = whole_number(args[0], 0, kMaxWaitMs);
  if (!ms) return error("MS must be a whole number from 0 to " + std::to_string(kMaxWaitMs));
  return Settle{*ms};
}

Parsed parse_tap(const Args& args, std::string_view) {
  if (args.size() != 2) return error("usage: tap X Y");
  auto x = coordinate(args[0]), y = coordinate(args[1]);
  if (!x || !y) return error("X and Y must be numbers (content units)");
  return Tap{*x, *y};
}

Parsed parse_drag(const Args& args, std::string_view) {
  if (args.size() != 4 && args.size() != 5) return error("usage: drag X1 Y1 X2 Y2 [MS]");
  Drag drag;
  // Listed in the order of the arguments, so that word i fills field i. drag.ms keeps its default
  // unless a fifth word is given.
  float* points[] = {&drag.x1, &drag.y1, &drag.x2, &drag.y2};
  for (size_t i = 0; i < 4; i++) {
    auto v = coordinate(args[i]);
    if (!v) return error("X1 Y1 X2 Y2 must be numbers (content units)");
    *points[i] = *v;
  }
  if (args.size() == 5) {
    auto ms = whole_number(args[4], 0, kMaxWaitMs);
    if (!ms) return error("MS must be a whole number from 0 to " + std::to_string(kMaxWaitMs));
    drag.ms = *ms;
  }
  return drag;
}

Parsed parse_expect_scene(const Args& args, std::string_view) {
  if (args.size() != 1 || !is_name(args[0])) return error("usage: expect-scene NAME");
  return ExpectScene{std::string(args[0])};
}

Parsed parse_press(const Args& args, std::string_view) {
  if (args.size() != 1) return error("usage: press N");
  // Numbers up to 100 parse; whether the open alert has such a button is decided only when the
  // command runs.
  auto n = whole_number(args[0], 1, 100);
  if (!n) return error("N must be a button number from 1");
  return Press{static_cast<int>(*n)};
}

Parsed parse_shot(const Args&, std::string_view rest) {
  // Taken from the raw rest so that a name may hold blanks: "shot my file.png" gives "my
  // file.png".
  std::string_view file = trim(rest);
  if (file.empty()) return error("usage: shot FILE");
  return Shot{std::string(file)};
}

Parsed parse_set(const Args&, std::string_view rest) {
  // Only the field is cut off as a word, so the JSON may hold blanks: `set names ["a", "b"]` gives
  // `names` and `["a", "b"]`.
  auto [field, value_text] = split_word(rest);
  value_text = trim(value_text);
  if (!is_name(field) || value_text.empty()) return error("usage: set FIELD VALUE");
  // parse_line has already held the whole line to this size, so a value coming from there stays
  // within it.
  auto value = px::parse_json(value_text, px::JsonLimits{.max_bytes = kMaxLineBytes});
  if (!value) return error("VALUE must be JSON, e.g. 3, \"1\" or null");
  return Set{std::string(field), std::move(*value)};
}

Parsed parse_go(const Args& args, std::string_view) {
  if (args.empty() || args.size() > 2 || !is_name(args[0]))
    return error("usage: go SCENE [left|right|top|bottom]");
  Go go{std::string(args[0]), px::Slide::none};
  if (args.size() == 2) {
    auto slide = side(args[1]);
    if (!slide) return error("SIDE must be left, right, top or bottom");
    go.slide = *slide;
  }
  return go;
}

Parsed parse_day(const Args& args, std::string_view) {
  if (args.size() != 1) return error("usage: day DD");
  // No month is known here, so 31 is accepted in any case.
  auto day = whole_number(args[0], 1, 31);
  if (!day) return error("DD must be a day of the month from 1 to 31");
  return Day{static_cast<int>(*day)};
}

// "echo   hi" has three blanks, so "  hi" is printed. Blanks at the end of the line are already
// gone, and a bare "echo" gives an empty text.
Parsed parse_echo(const Args&, std::string_view rest) {
  // One separating blank is taken off; the rest is printed as written.
  if (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
  return Echo{std::string(rest)};
}

const std::map<std::string_view, Parser>& parsers() {
  // Built at the first call and shared by later ones. The keys view string literals, which last as
  // long as the program, and a word of the line can be looked up without copying it.
  static const std::map<std::string_view, Parser> table = {
      {"wait", parse_wait},
      {"settle", parse_settle},
      {"tap", parse_tap},
      {"drag", parse_drag},
      {"scene", [](const Args& a, auto) { return no_arguments(a, ShowScene{}, "scene"); }},
      {"expect-scene", parse_expect_scene},
      {"alert", [](const Args& a, auto) { return no_arguments(a, ShowAlert{}, "alert"); }},
      {"press", parse_press},
      {"state", [](const Args& a, auto) { return no_arguments(a, ShowState{}, "state"); }},
      {"tree", [](const Args& a, auto) { return no_arguments(a, ShowTree{}, "tree"); }},
      {"audio", [](const Args& a, auto) { return no_arguments(a, ShowAudio{}, "audio"); }},
      {"requests", [](const Args& a, auto) { return no_arguments(a, ShowRequests{}, "requests"); }},
      {"shot", parse_shot},
      {"set", parse_set},
      {"go", parse_go},
      {"day", parse_day},
      {"echo", parse_echo},
      {"quit", [](const Args& a, auto) { return no_arguments(a, Quit{}, "quit"); }},
  };
  return table;
}

}  // namespace

Parsed parse_line(std::string_view line) {
  // The length and NUL checks come before the test for comments, so a comment line that breaks
  // them is an error too.
  if (line.size() > kMaxLineBytes)
    return error("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
  // A script with CRLF line ends leaves a '\r' here, because lines are split at '\n' only. It has
  // already counted towards the length.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\0') != std::string_view::npos) return error("line holds a NUL byte");
  std::string_view content = trim(line);
  if (content.empty() || content.front() == '#') return Nothing{};

  auto [name, rest] = split_word(content);
  auto it = parsers().find(name);
  if (it == parsers().end()) {
    std::string shown(name.substr(0, kMaxNameBytes));
    return error("unknown command \"" + shown + "\"");
  }
  return it->second(words(rest), rest);
}

}  // namespace pondrix::driver
