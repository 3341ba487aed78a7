#pragma once
// The headless driver's script language, one command a line. Parsing is a pure
// function of the line so that it can be fuzzed and tested without running the app.
// Blank lines and lines starting with "#" are comments.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/scene_manager.h"

namespace pondrix::driver {

// Bounds of what a script may ask for, so a mistyped number cannot stall a run.
inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr int64_t kMaxWaitMs = 3'600'000;
inline constexpr float kMaxCoordinate = 100'000.0f;
inline constexpr int64_t kDefaultSettleMs = 10'000;
inline constexpr int64_t kDefaultDragMs = 200;

struct Nothing {};  // blank line or comment
struct Wait {
  int64_t ms = 0;
};
struct Settle {
  int64_t ms = kDefaultSettleMs;
};
struct Tap {
  float x = 0, y = 0;
};
struct Drag {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int64_t ms = kDefaultDragMs;
};
struct ShowScene {};
struct ExpectScene {
  std::string name;
};
struct ShowAlert {};
struct Press {
  int button = 1;
};
struct ShowState {};
struct ShowTree {};
struct ShowAudio {};
struct ShowRequests {};
struct Shot {
  std::string file;
};
struct Set {
  std::string field;
  nlohmann::json value;
};
struct Go {
  std::string scene;
  px::Slide slide = px::Slide::none;
};
struct Day {
  int day = 1;
};
struct Echo {
  std::string text;
};
struct Quit {};

using Command =
    std::variant<Nothing, Wait, Settle, Tap, Drag, ShowScene, ExpectScene, ShowAlert, Press,
                 ShowState, ShowTree, ShowAudio, ShowRequests, Shot, Set, Go, Day, Echo, Quit>;

struct ParseError {
  std::string message;  // what is wrong with the line, without its number
};

using Parsed = std::variant<Command, ParseError>;

Parsed parse_line(std::string_view line);

}  // namespace pondrix::driver
