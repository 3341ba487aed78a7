#include "narration/festival_speech.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "narration/festival_script.h"
#include "narration/work_folder.h"

namespace pondrix::narration {
namespace {

namespace fs = std::filesystem;

double parse_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("festival wrote a timing it should not: " + std::string(text));
  }
  return value;
}

// Festival's timing file: the sound's samples and rate, then a span or "- -" a token.
struct FestivalTiming {
  long samples = 0;
  long rate = 0;
  std::vector<std::optional<Span>> tokens;
};

FestivalTiming read_festival_timing(const fs::path& file) {
  std::istringstream lines(read_file(file));
  FestivalTiming timing;
  std::string a, b;
  if (!(lines >> a >> b)) throw std::runtime_error("festival wrote an empty timing file");
  timing.samples = std::lround(parse_number(a));
  timing.rate = std::lround(parse_number(b));
  if (timing.rate <= 0) throw std::runtime_error("festival gave no sample rate");
  while (lines >> a >> b) {
    if (a == "-") {
      timing.tokens.emplace_back();
    } else {
      timing.tokens.push_back(Span{parse_number(a), parse_number(b)});
    }
  }
  return timing;
}

// Each token's span. Festival splits the text at white space as the tokens were joined, so
// the lists match one to one; a token it did not speak takes no time where the one before it
// ends. Should the lists ever differ, the speech is spread over the tokens by their length.
std::vector<Span> token_spans(const FestivalTiming& timing, const std::vector<Token>& tokens,
                              Span words) {
  std::vector<Span> out;
  if (timing.tokens.size() == tokens.size()) {
    double last = words.start;
    for (const auto& span : timing.tokens) {
      if (span) last = span->end;
      out.push_back(span.value_or(Span{last, last}));
    }
    return out;
  }
  std::vector<int> chars;
  for (const Token& token : tokens) chars.push_back(token.chars);
  return spread(words, chars);
}

// From the first spoken word to the last; the whole sound when festival spoke none.
Span words_of(const FestivalTiming& timing) {
  Span words{-1, 0};
  for (const auto& span : timing.tokens) {
    if (!span) continue;
    if (words.start < 0) words.start = std::max(span->start, 0.0);
    words.end = span->end;
  }
  if (words.start < 0) return {0, static_cast<double>(timing.samples) / timing.rate};
  return words;
}

std::string speed_text(double speed) {
  char text[16];
  const auto done = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed, 3);
  return std::string(text, done.ptr);
}

}  // namespace

std::vector<SpokenPart> speak_parts(const fs::path& festival, const fs::path& folder,
                                    const std::vector<std::vector<Token>>& parts, double speed) {
  write_file(folder / "narrate.scm", festival_script());
  write_file(folder / "speed.txt", speed_text(speed));
  write_file(folder / "passages.txt", std::to_string(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    write_file(folder / ("passage" + std::to_string(i + 1) + ".txt"), text_of(parts[i]));
  }
  run_step({festival.string(), "-b", "narrate.scm"}, folder,
           "speaking (is festvox-us-slt-hts installed?)");

  std::vector<SpokenPart> spoken;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const FestivalTiming timing = read_festival_timing(folder / ("timing" + n + ".txt"));
    if (!spoken.empty() && timing.rate != spoken.front().rate) {
      throw std::runtime_error("festival changed its rate");
    }
    SpokenPart part{
        folder / ("passage" + n + ".wav"), timing.samples, timing.rate, {}, words_of(timing)};
    part.tokens = token_spans(timing, parts[i], part.words);
    spoken.push_back(std::move(part));
  }
  return spoken;
}

}  // namespace pondrix::narration
