#include "narration/narrator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "narration/child_pace.h"
#include "narration/child_program.h"
#include "narration/festival_speech.h"
#include "narration/voice_level.h"
#include "narration/voice_timing.h"
#include "narration/work_folder.h"

namespace pondrix::narration {
namespace {

namespace fs = std::filesystem;

constexpr int kAudioRate = 22050;
// Kept of festival's silence before a sentence's first word and after its last (the onset
// and the fading end of the sound); the pauses between sentences are silence of our own.
constexpr double kEdgeSeconds = 0.12;

// One sentence of a passage, spoken in one go, and the pause before its first word.
struct Sentence {
  std::vector<Token> tokens;
  double pause_before = 0;
};

std::vector<Sentence> sentences_of(const std::vector<Passage>& passages) {
  std::vector<Sentence> sentences;
  for (const Passage& passage : passages) {
    bool new_passage = true;
    bool ended = true;
    for (Token& token : tokens_of(passage)) {
      if (ended) {
        const double pause = sentences.empty() ? 0
                             : new_passage     ? kPassagePauseSeconds
                                               : kSentencePauseSeconds;
        sentences.push_back({{}, pause});
        new_passage = false;
      }
      ended = ends_sentence(text_of(token));
      sentences.back().tokens.push_back(std::move(token));
    }
  }
  return sentences;
}

// The speed to try next, when the page's sentences were spoken so at `speed`.
double next_speed(double speed, const std::vector<Sentence>& sentences,
                  const std::vector<SpokenPart>& spoken) {
  int words = 0;
  double speech = 0, pauses = 0;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    for (const Token& token : sentences[i].tokens) words += is_counted_word(text_of(token));
    speech += spoken[i].words.end - spoken[i].words.start;
    pauses += sentences[i].pause_before;
  }
  return child_pace_speed(speed, words, speech, pauses);
}

int to_ms(double seconds) {
  return static_cast<int>(std::lround(seconds * 1000));
}

// The timed words of one sentence whose sound starts at the given second of the page's audio.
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

std::string samples_text(long samples) {
  return std::to_string(samples) + "s";
}

// Cuts each sentence's sound to its words with a little of festival's silence either side,
// puts the sentence's pause before it, and joins them into one sound at the app's rate as
// raw 16-bit samples, `joined.raw`. The words' times are those in the joined sound.
std::vector<TimedWord> join_sentences(const NarrationTools& tools, const fs::path& dir,
                                      const std::vector<Sentence>& sentences,
                                      const std::vector<SpokenPart>& spoken) {
  std::vector<TimedWord> words;
  std::vector<std::string> join = {tools.sox.string(), "-R", "-D"};
  long at = 0;  // samples of the joined sound so far, at festival's rate
  long trail_before = 0;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const SpokenPart& part = spoken[i];
    const long rate = part.rate;
    const long edge = std::lround(kEdgeSeconds * rate);
    const long first = std::lround(part.words.start * rate);
    const long last = std::min(part.samples, std::lround(part.words.end * rate));
    const long lead = std::min(edge, first);
    const long trail = std::min(edge, part.samples - last);
    const long cut_from = first - lead;
    const long cut = last + trail - cut_from;
    const long pause =
        i == 0 ? 0
               : std::max(0L, std::lround(sentences[i].pause_before * rate) - trail_before - lead);
    const std::string chunk = "sentence" + std::to_string(i + 1) + ".wav";
    run_step({tools.sox.string(), "-R", "-D", part.sound.filename().string(), chunk, "trim",
              samples_text(cut_from), samples_text(cut), "pad", samples_text(pause)},
             dir, "cutting a sentence");
    join.push_back(chunk);
    add_timed_words(sentences[i].tokens, part.tokens,
                    static_cast<double>(at + pause - cut_from) / rate, words);
    at += pause + cut;
    trail_before = trail;
  }
  join.insert(join.end(), {"-r", std::to_string(kAudioRate), "-c", "1", "-b", "16", "-e",
                           "signed-integer", "-L", "-t", "raw", "joined.raw"});
  run_step(join, dir, "joining the sentences");
  return words;
}

std::vector<int16_t> read_samples(const fs::path& raw) {
  const std::string bytes = read_file(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<unsigned char>(bytes[2 * i]);
    const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  }
  return samples;
}

std::string gain_text(double db) {
  char text[16];
  const auto done = std::to_chars(text, text + sizeof text, db, std::chars_format::fixed, 2);
  return std::string(text, done.ptr);
}

// sox's arguments for a raw sound at the app's rate: as input or as output.
std::vector<std::string> raw_sound(const std::string& file) {
  return {"-t", "raw", "-r", std::to_string(kAudioRate), "-c", "1",
          "-b", "16",  "-e", "signed-integer",           "-L", file};
}

// sox run over the raw sound `from` into `to` (raw, or a WAV by its ending) with `effects`.
void transform(const NarrationTools& tools, const fs::path& dir, const std::string& from,
               std::vector<std::string> to, const std::vector<std::string>& effects,
               const std::string& what) {
  std::vector<std::string> argv = {tools.sox.string(), "-R", "-D"};
  for (std::string& arg : raw_sound(from)) argv.push_back(std::move(arg));
  for (std::string& arg : to) argv.push_back(std::move(arg));
  argv.insert(argv.end(), effects.begin(), effects.end());
  run_step(argv, dir, what);
}

// The joined sound evened out and brought to the app's one loudness, encoded.
std::string level_and_encode(const NarrationTools& tools, const fs::path& dir) {
  // The compressor turns down at once, looking 3 ms ahead, so that it has a peak (the voice
  // clicks on a hard "b" now and then) in hand before it comes, and lets go over 80 ms.
  const SoundLevel joined = level_of(read_samples(dir / "joined.raw"));
  transform(
      tools, dir, "joined.raw", raw_sound("even.raw"),
      {"compand", "0,0.08", "6:" + peak_compression(joined), "0", "-90", "0.003", "trim", "0.003"},
      "evening out");
  const SoundLevel even = level_of(read_samples(dir / "even.raw"));
  transform(tools, dir, "even.raw", {"voice.wav"}, {"gain", gain_text(gain_to_sound_level(even))},
            "levelling");
  run_step({tools.lame.string(), "--quiet", "-m", "m", "-b", "32", "voice.wav", "voice.mp3"}, dir,
           "encoding");
  return read_file(dir / "voice.mp3");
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
  const std::vector<Sentence> sentences = sentences_of(passages);
  if (sentences.empty()) throw std::runtime_error("a page without words has no narration");
  std::vector<std::vector<Token>> parts;
  for (const Sentence& sentence : sentences) parts.push_back(sentence.tokens);

  const WorkFolder work;
  const fs::path& dir = work.path();
  // Spoken first at the voice's own speed, then again as slowly as a child's pace asks.
  double speed = 1.0;
  std::vector<SpokenPart> spoken = speak_parts(tools.festival, dir, parts, speed);
  for (int tried = 1; tried < kPaceTries; ++tried) {
    const double next = next_speed(speed, sentences, spoken);
    if (std::abs(next - speed) < kSpeedStep) break;
    speed = next;
    spoken = speak_parts(tools.festival, dir, parts, speed);
  }

  const std::vector<TimedWord> words = join_sentences(tools, dir, sentences, spoken);
  if (words.size() > kMaxTimedWords) throw std::runtime_error("a page has more than 2000 words");
  PageNarration page{level_and_encode(tools, dir), format_voice_timing(words)};
  if (page.timing.size() > kMaxTimingBytes) {
    throw std::runtime_error("the timing file of a page would pass 64 KiB");
  }
  return page;
}

}  // namespace pondrix::narration
