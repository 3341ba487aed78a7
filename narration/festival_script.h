#pragma once

#include <string_view>

namespace pondrix::narration {

// The Scheme program festival runs in the work folder. It is fixed text: the words to speak
// reach it only through files it reads, so no author's text is ever read as Scheme.
//
//   speed.txt        the speed of speech: 1 the voice's own, 0.5 half as fast
//   passages.txt     the number of passages, N (each spoken apart: a sentence)
//   passage<i>.txt   the text of passage i (1..N)
// it writes
//   passage<i>.wav   the speech of passage i
//   timing<i>.txt    "<samples> <rate>", then one line per white-space-separated token of the
//                    text: "<start_s> <end_s>" of its spoken words, or "- -" for a token that
//                    is not spoken (a lone "?")
std::string_view festival_script();

}  // namespace pondrix::narration
