#include "narration/line_finder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace pondrix::narration {
namespace {

// How closely a word must be read to count, and how much of a line's letters the words
// read must cover.
constexpr double kWordMatch = 0.6;
constexpr double kLineCover = 0.7;
constexpr size_t kMaxJoinedTokens = 3;

int characters(std::string_view text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::vector<std::string> tokens_of(std::string_view line) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    tokens.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return tokens;
}

size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// 1 for the same word, less the more letters differ; a word of one or two letters only
// ever matches exactly.
double similarity(const std::string& read, const std::string& wanted) {
  if (read.empty() || wanted.empty()) return 0;
  if (std::min(read.size(), wanted.size()) <= 2) return read == wanted ? 1 : 0;
  const double longer = static_cast<double>(std::max(read.size(), wanted.size()));
  return 1 - static_cast<double>(edit_distance(read, wanted)) / longer;
}

int centre_y(const WordBox& box) {
  return box.y + box.h / 2;
}

bool same_row(const WordBox& a, const WordBox& b) {
  return 2 * std::abs(centre_y(a) - centre_y(b)) <= std::max(a.h, b.h);
}

WordBox union_of(const WordBox& a, const WordBox& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string joined(const std::vector<std::string>& tokens, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += (i > from ? " " : "") + tokens[i];
  return text;
}

}  // namespace

// A line's words matched in order: for each word read, the first and last token it
// stands for; how many letters they match, and the box of the words.
struct LineFinder::Candidate {
  double score = 0;
  std::vector<std::pair<size_t, size_t>> matches;
  WordBox box;
};

std::string word_key(std::string_view word) {
  std::string key;
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (c >= '0' && c <= '9')) {
      key += c;
    } else if (c >= 'a' && c <= 'z') {
      key += c;
    } else if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

void LineFinder::add_words(const std::vector<ReadWord>& words) {
  for (const ReadWord& word : words) {
    std::string key = word_key(word.text);
    if (!key.empty() && word.box.w > 0 && word.box.h > 0)
      words_.push_back({std::move(key), word.box, false});
  }
}

void LineFinder::take(const WordBox& box) {
  for (Word& word : words_) {
    const int cx = word.box.x + word.box.w / 2, cy = centre_y(word.box);
    if (cx >= box.x && cx < box.x + box.w && cy >= box.y && cy < box.y + box.h) word.taken = true;
  }
}

// Every way the line's words can be matched, in order and left to right, to the words
// read on the anchor's row: the best chain ending at each pair of token and word. A
// word read may stand for up to three tokens of the line, which a recogniser reads as
// one when they are drawn close together ("Tom, 7" read "Tom,7").
std::vector<LineFinder::Candidate> LineFinder::candidates_on_row(
    const std::vector<std::string>& keys, const Word& anchor) const {
  std::vector<size_t> row;
  for (size_t w = 0; w < words_.size(); ++w) {
    if (!words_[w].taken && same_row(words_[w].box, anchor.box)) row.push_back(w);
  }
  std::sort(row.begin(), row.end(),
            [&](size_t a, size_t b) { return words_[a].box.x < words_[b].box.x; });
  const size_t n = keys.size(), m = row.size();
  struct Step {
    double score = 0;
    size_t first = 0;          // the first token the word stands for
    size_t before = SIZE_MAX;  // the step before: its last token and word
    size_t before_word = 0;
  };
  std::vector<std::vector<Step>> best(n, std::vector<Step>(m));
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < m; ++j) {
      const WordBox& here = words_[row[j]].box;
      std::string joined;
      for (size_t first = i + 1; first-- > 0 && i - first < kMaxJoinedTokens;) {
        joined = keys[first] + joined;
        const double s = similarity(words_[row[j]].key, joined);
        if (s < kWordMatch) continue;
        Step step{s * static_cast<double>(joined.size()), first};
        const double own = step.score;
        for (size_t pi = 0; pi < first; ++pi) {
          for (size_t pj = 0; pj < j; ++pj) {
            const WordBox& left = words_[row[pj]].box;
            if (best[pi][pj].score <= 0 || here.x < left.x + left.w / 2) continue;
            if (best[pi][pj].score + own > step.score)
              step = {best[pi][pj].score + own, first, pi, pj};
          }
        }
        if (step.score > best[i][j].score) best[i][j] = step;
      }
      if (best[i][j].score <= 0) continue;
      Candidate candidate{best[i][j].score, {}, here};
      for (size_t ti = i, wj = j; ti != SIZE_MAX;) {
        const Step& step = best[ti][wj];
        candidate.matches.insert(candidate.matches.begin(), {step.first, ti});
        candidate.box = union_of(candidate.box, words_[row[wj]].box);
        const size_t next_word = step.before_word;
        ti = step.before;
        wj = next_word;
      }
      candidates.push_back(std::move(candidate));
    }
  }
  return candidates;
}

// The matched words' box, widened by the share of the line's words before the first
// and after the last one matched, a little taller than the letters, inside the picture.
WordBox LineFinder::box_of(const Candidate& found, const std::vector<std::string>& tokens) const {
  const size_t first = found.matches.front().first, last = found.matches.back().second;
  const WordBox& core = found.box;
  const double per_character =
      static_cast<double>(core.w) / std::max(1, characters(joined(tokens, first, last + 1)));
  const int before = characters(joined(tokens, 0, first)) + (first > 0 ? 1 : 0);
  const int after =
      characters(joined(tokens, last + 1, tokens.size())) + (last + 1 < tokens.size() ? 1 : 0);
  const int pad = core.h / 10;
  const int x0 = std::max(0, core.x - static_cast<int>(before * per_character + 0.5));
  const int x1 = std::min(width_, core.x + core.w + static_cast<int>(after * per_character + 0.5));
  const int y0 = std::max(0, core.y - pad), y1 = std::min(height_, core.y + core.h + pad);
  return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

std::optional<WordBox> LineFinder::find(std::string_view line, std::optional<int> after_y,
                                        std::optional<int> before_y) {
  const std::vector<std::string> tokens = tokens_of(line);
  std::vector<std::string> keys;
  size_t letters = 0;
  for (const std::string& token : tokens) {
    keys.push_back(word_key(token));
    letters += keys.back().size();
  }
  if (letters == 0) return std::nullopt;
  std::vector<Candidate> fitting;
  for (const Word& anchor : words_) {
    if (anchor.taken) continue;
    for (Candidate& c : candidates_on_row(keys, anchor)) {
      const int cy = centre_y(c.box), slack = c.box.h / 2;
      if (c.score < kLineCover * static_cast<double>(letters)) continue;
      if ((after_y && cy + slack <= *after_y) || (before_y && cy - slack >= *before_y)) continue;
      fitting.push_back(std::move(c));
    }
  }
  if (fitting.empty()) return std::nullopt;
  // The first place in reading order, however much better a later one was read: that
  // one is where the line is drawn again.
  const auto reading_order = [](const Candidate& a, const Candidate& b) {
    return std::pair(centre_y(a.box), a.box.x) < std::pair(centre_y(b.box), b.box.x);
  };
  const WordBox box =
      box_of(*std::min_element(fitting.begin(), fitting.end(), reading_order), tokens);
  take(box);
  return box;
}

}  // namespace pondrix::narration
