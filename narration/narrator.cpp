#include "narration/narrator.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "narration/child_program.h"
#include "narration/festival_script.h"
#include "narration/voice_timing.h"
#include "narration/work_folder.h"

namespace pondrix::narration {
namespace {

namespace fs = std::filesystem;

// A breath between a title and the text below it, or between two paragraphs.
constexpr double kPassagePauseSeconds = 0.35;
constexpr int kAudioRate = 22050;
constexpr std::chrono::seconds kProgramLimit{300};

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.filename().string());
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no " + file.filename().string() + " was made");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run(const std::vector<std::string>& argv, const fs::path& folder, const std::string& what) {
  const ProgramRun done = run_program(argv, folder, kProgramLimit);
  if (done.exit_code != 0) {
    throw std::runtime_error(what + " failed (" + fs::path(argv[0]).filename().string() +
                             "): " + done.messages);
  }
}

int characters(std::string_view text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

struct Span {
  double start = 0;
  double end = 0;
};

// A spoken token: one or more drawn pieces joined without a space.
struct Token {
  std::vector<const DrawnWord*> pieces;
  int chars = 0;
};

std::vector<Token> tokens_of(const Passage& passage) {
  std::vector<Token> tokens;
  bool joined = false;
  for (const DrawnWord& word : passage) {
    if (!joined) tokens.emplace_back();
    tokens.back().pieces.push_back(&word);
    tokens.back().chars += characters(word.text);
    joined = word.joins_next;
  }
  return tokens;
}

std::string text_of(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) {
    if (!text.empty()) text += ' ';
    for (const DrawnWord* piece : token.pieces) text += piece->text;
  }
  return text;
}

// Splits the span over parts by their share of characters.
std::vector<Span> spread(Span span, const std::vector<int>& chars) {
  int total = 0;
  for (int c : chars) total += c;
  std::vector<Span> out;
  double at = span.start;
  int done = 0;
  for (int c : chars) {
    done += c;
    const double next = total == 0 ? span.end : span.start + (span.end - span.start) * done / total;
    out.push_back({at, next});
    at = next;
  }
  return out;
}

struct SpokenPassage {
  long samples = 0;
  long rate = 0;
  std::vector<std::optional<Span>> tokens;
};

double parse_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("festival wrote a timing it should not: " + std::string(text));
  }
  return value;
}

SpokenPassage read_festival_timing(const fs::path& file) {
  std::istringstream lines(read_file(file));
  SpokenPassage spoken;
  std::string a, b;
  if (!(lines >> a >> b)) throw std::runtime_error("festival wrote an empty timing file");
  spoken.samples = std::lround(parse_number(a));
  spoken.rate = std::lround(parse_number(b));
  if (spoken.rate <= 0) throw std::runtime_error("festival gave no sample rate");
  while (lines >> a >> b) {
    if (a == "-") {
      spoken.tokens.emplace_back();
    } else {
      spoken.tokens.push_back(Span{parse_number(a), parse_number(b)});
    }
  }
  return spoken;
}

// Each token's span. Festival splits the text at white space as the tokens were joined, so
// the lists match one to one; a token it did not speak takes no time where the one before it
// ends. Should the lists ever differ, the speech is spread over the tokens by their length.
std::vector<Span> token_spans(const SpokenPassage& spoken, const std::vector<Token>& tokens) {
  std::vector<Span> out;
  if (spoken.tokens.size() == tokens.size()) {
    double last = 0;
    for (const auto& span : spoken.tokens) {
      if (span) last = span->end;
      out.push_back(span.value_or(Span{last, last}));
    }
    return out;
  }
  Span all{-1, 0};
  for (const auto& span : spoken.tokens) {
    if (!span) continue;
    if (all.start < 0) all.start = span->start;
    all.end = span->end;
  }
  all.start = std::max(all.start, 0.0);
  std::vector<int> chars;
  for (const Token& token : tokens) chars.push_back(token.chars);
  return spread(all, chars);
}

int to_ms(double seconds) {
  return static_cast<int>(std::lround(seconds * 1000));
}

// The timed words of one passage that starts at the given second of the page's audio.
void add_timed_words(const std::vector<Token>& tokens, const std::vector<Span>& spans,
                     double offset, std::vector<TimedWord>& out) {
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    std::vector<int> chars;
    for (const DrawnWord* piece : tokens[t].pieces) chars.push_back(characters(piece->text));
    const std::vector<Span> parts = spread(spans[t], chars);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const DrawnWord& piece = *tokens[t].pieces[p];
      int start = to_ms(offset + parts[p].start);
      // Speaking order: times never run backwards, however festival rounded them.
      if (!out.empty()) start = std::max(start, out.back().start_ms);
      const int end = std::max(start, to_ms(offset + parts[p].end));
      out.push_back({start, end, piece.box, piece.text});
    }
  }
}

}  // namespace

std::optional<NarrationTools> find_narration_tools() {
  auto festival = find_program("festival");
  auto sox = find_program("sox");
  auto lame = find_program("lame");
  if (!festival || !sox || !lame) return std::nullopt;
  return NarrationTools{*festival, *sox, *lame};
}

PageNarration narrate_page(const NarrationTools& tools, const std::vector<Passage>& passages) {
  std::vector<std::vector<Token>> spoken_tokens;
  for (const Passage& passage : passages) {
    if (!passage.empty()) spoken_tokens.push_back(tokens_of(passage));
  }
  if (spoken_tokens.empty()) throw std::runtime_error("a page without words has no narration");

  const WorkFolder work("narration");
  const fs::path& dir = work.path();
  write_file(dir / "narrate.scm", festival_script());
  write_file(dir / "passages.txt", std::to_string(spoken_tokens.size()));
  for (std::size_t i = 0; i < spoken_tokens.size(); ++i) {
    write_file(dir / ("passage" + std::to_string(i + 1) + ".txt"), text_of(spoken_tokens[i]));
  }
  run({tools.festival.string(), "-b", "narrate.scm"}, dir,
      "speaking (is festvox-us-slt-hts installed?)");

  std::vector<TimedWord> words;
  std::vector<std::string> join = {tools.sox.string(), "-R", "-D"};
  double offset = 0;
  long rate = 0;
  for (std::size_t i = 0; i < spoken_tokens.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const SpokenPassage spoken = read_festival_timing(dir / ("timing" + n + ".txt"));
    if (rate != 0 && spoken.rate != rate) throw std::runtime_error("festival changed its rate");
    rate = spoken.rate;
    if (i > 0) {
      join.push_back("pause.wav");
      offset += std::round(kPassagePauseSeconds * rate) / rate;
    }
    add_timed_words(spoken_tokens[i], token_spans(spoken, spoken_tokens[i]), offset, words);
    join.push_back("passage" + n + ".wav");
    offset += static_cast<double>(spoken.samples) / rate;
  }
  if (words.size() > kMaxTimedWords) throw std::runtime_error("a page has more than 2000 words");

  // The pause at festival's own rate, so that sox can join the files as they are.
  // The rate and channels stand before "-n" to give the silent input its own, so that the
  // pause is counted in festival's samples.
  run({tools.sox.string(), "-R", "-D", "-r", std::to_string(rate), "-c", "1", "-n", "-b", "16",
       "pause.wav", "trim", "0", std::to_string(std::lround(kPassagePauseSeconds * rate)) + "s"},
      dir, "making a pause");
  // Peaks at -2 dBFS leave room for the MP3 encoder's overshoot below -1 dBFS.
  join.insert(join.end(),
              {"-r", std::to_string(kAudioRate), "-c", "1", "-b", "16", "voice.wav", "norm", "-2"});
  run(join, dir, "joining the passages");
  run({tools.lame.string(), "--quiet", "-m", "m", "-b", "32", "voice.wav", "voice.mp3"}, dir,
      "encoding");

  PageNarration page{read_file(dir / "voice.mp3"), format_voice_timing(words)};
  if (page.timing.size() > kMaxTimingBytes) {
    throw std::runtime_error("the timing file of a page would pass 64 KiB");
  }
  return page;
}

}  // namespace pondrix::narration
