#pragma once
// The pace a small child can follow when a page is read aloud: about 125 words a minute over
// the whole page, from its first word to its last, with a clear pause between one sentence
// and the next and a longer one between passages (a title and the text below it). The
// synthesiser speaks at its own pace, which is far quicker on a short question than on a long
// text; every sentence of a page is slowed by the one factor that brings the page to the pace.
// Speech does not stretch quite in proportion (the voice shortens its longest sounds), so the
// factor is found in a few tries, each from what the one before gave.

#include <string_view>

namespace pondrix::narration {

inline constexpr double kChildWordsPerMinute = 125;
// From the last word of one sentence to the first word of the next.
inline constexpr double kSentencePauseSeconds = 0.6;
inline constexpr double kPassagePauseSeconds = 0.8;
// Slower than this a voice no longer sounds like speech.
inline constexpr double kSlowestSpeed = 0.35;

// Whether a spoken token ends its sentence: past closing quotes and brackets it ends in
// ".", "!", "?" or an ellipsis.
bool ends_sentence(std::string_view token);

// Whether a token is a word to count (it holds a letter or a digit; a lone "?" is not).
bool is_counted_word(std::string_view token);

// Tries of the speed before the page is taken as it is.
inline constexpr int kPaceTries = 4;
// Close enough: the speed of another try would differ by less.
inline constexpr double kSpeedStep = 0.01;

// The synthesiser's speed to try next (1 its own, below 1 slower), when at `speed` it spoke
// the page's `words` words in `speech_seconds`: the one at which they would take a child's
// pace once the `pause_seconds` between sentences are added, were speech to stretch in
// proportion. Speech only ever slows down, and no further than kSlowestSpeed.
double child_pace_speed(double speed, int words, double speech_seconds, double pause_seconds);

}  // namespace pondrix::narration
