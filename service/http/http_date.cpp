/*
 * Turns Unix seconds into the 29-character HTTP date and back, in UTC throughout. Both directions
 * use the same name tables, so the names do not depend on the locale. Parsing checks the layout
 * first, then each field and its range, and last whether the calendar has such a day.
 */
#include "service/http/http_date.h"

#include <array>
#include <ctime>

namespace pondrix::content {
namespace {

// The order follows tm_wday and tm_mon, where 0 is Sunday and January. The entries are whole
// literals, so data() ends in the NUL that "%s" needs.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Takes ASCII digits only, so a sign or a space is refused. Callers pass two or four characters,
// which cannot overflow an int.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The position doubles as the tm number, so "Nov" gives 10; the match is case-sensitive.
template <size_t N>
std::optional<int> index_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t k = 0; k < N; ++k) {
    if (names[k] == name) return static_cast<int>(k);
  }
  return std::nullopt;
}

}  // namespace

std::string format_http_date(int64_t unix_seconds) {
  const auto seconds = static_cast<time_t>(unix_seconds);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                kDays[static_cast<size_t>(utc.tm_wday)].data(), utc.tm_mday,
                kMonths[static_cast<size_t>(utc.tm_mon)].data(), utc.tm_year + 1900, utc.tm_hour,
                utc.tm_min, utc.tm_sec);
  return text;
}

// "Sun, 06 Nov 1994 08:49:37 GMT": every field at its fixed place.
std::optional<int64_t> parse_http_date(std::string_view text) {
  // The size is tested first, which keeps the fixed positions after it inside the text.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  const auto day = digits(text.substr(5, 2));
  const auto month = index_of(kMonths, text.substr(8, 3));
  const auto year = digits(text.substr(12, 4));
  const auto hour = digits(text.substr(17, 2));
  const auto minute = digits(text.substr(20, 2));
  const auto second = digits(text.substr(23, 2));
  if (!index_of(kDays, text.substr(0, 3)) || !day || !month || !year || !hour || !minute ||
      !second || *day < 1 || *day > 31 || *year < 1970 || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  std::tm utc{};
  utc.tm_mday = *day;
  utc.tm_mon = *month;
  utc.tm_year = *year - 1900;
  utc.tm_hour = *hour;
  utc.tm_min = *minute;
  utc.tm_sec = *second;
  // timegm() takes the fields as UTC, where mktime() would take them as local time, and writes the
  // normalised date back into utc.
  const time_t seconds = ::timegm(&utc);
  // timegm moves "31 Feb" on into March; such a date is not a date.
  if (utc.tm_mday != *day || utc.tm_mon != *month) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

}  // namespace pondrix::content
