// Any bytes as a driver script, line by line as the driver reads it. Besides not
// failing, every command the parser accepts must lie within the script bounds, and
// every refusal must carry a short message rather than the line echoed back whole.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "app/driver/driver_script.h"

namespace {

using namespace pondrix::driver;

constexpr size_t kMaxMessageBytes = 200;
constexpr size_t kMaxNameBytes = 64;

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG.
void require(bool holds) {
  if (!holds) std::abort();
}

bool is_time(int64_t ms) {
  return ms >= 0 && ms <= kMaxWaitMs;
}

// Both bounds are inclusive, and NaN and the infinities are refused.
bool is_coordinate(float v) {
  return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}

bool is_name(const std::string& s) {
  if (s.empty() || s.size() > kMaxNameBytes) return false;
  // The cast matters for bytes from 0x80 up: where char is signed they are negative, which
  // std::isalnum must not be given.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Picks the checks by the type the variant holds. A type with no branch below passes unchecked, so
// a new command with bounded arguments needs its own branch.
void check_command(const Command& command) {
  std::visit(
      [](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // C has its const and reference stripped; otherwise none of these comparisons would match.
        if constexpr (std::is_same_v<C, Wait> || std::is_same_v<C, Settle>) {
          require(is_time(c.ms));
        } else if constexpr (std::is_same_v<C, Tap>) {
          require(is_coordinate(c.x) && is_coordinate(c.y));
        } else if constexpr (std::is_same_v<C, Drag>) {
          require(is_coordinate(c.x1) && is_coordinate(c.y1) && is_coordinate(c.x2) &&
                  is_coordinate(c.y2) && is_time(c.ms));
        } else if constexpr (std::is_same_v<C, ExpectScene>) {
          require(is_name(c.name));
        } else if constexpr (std::is_same_v<C, Go>) {
          require(is_name(c.scene));
        } else if constexpr (std::is_same_v<C, Set>) {
          require(is_name(c.field));
        } else if constexpr (std::is_same_v<C, Press>) {
          // Only the lower bound is checked here: buttons count from 1.
          require(c.button >= 1);
        } else if constexpr (std::is_same_v<C, Day>) {
          require(c.day >= 1 && c.day <= 31);
        } else if constexpr (std::is_same_v<C, Shot>) {
          require(!c.file.empty());
        }
      },
      command);
}

// A line yields either a refusal or a command. The refusal must return early, since
// std::get<Command> would throw on it.
void check_line(std::string_view line) {
  const Parsed parsed = parse_line(line);
  if (const auto* refusal = std::get_if<ParseError>(&parsed)) {
    require(!refusal->message.empty() && refusal->message.size() <= kMaxMessageBytes);
    return;
  }
  // Checked only for accepted lines, so an overlong line must come back as a refusal.
  require(line.size() <= kMaxLineBytes);
  check_command(std::get<Command>(parsed));
}

}  // namespace

// Splits at line feeds and checks the piece after the last one too: "a\nb" gives "a" and "b",
// "a\n" gives "a" and an empty line, and empty input gives one empty line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  while (true) {
    const size_t end = script.find('\n');
    check_line(script.substr(0, end));
    // Must come before the removal below: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (end == std::string_view::npos) return 0;
    script.remove_prefix(end + 1);
  }
}
