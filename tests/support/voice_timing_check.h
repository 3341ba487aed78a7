#pragma once
// Reads a page's narration timing file as a reader of the format must: the header, then one
// "<start_ms> <end_ms> <x> <y> <w> <h> <word>" line per spoken word, the box inside the
// picture. Written apart from the writer, so that tests hold the files to the format itself.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace px::test {

struct VoiceWord {
  int start_ms = 0;
  int end_ms = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::string word;
};

// The words, or why the file breaks the format.
std::variant<std::vector<VoiceWord>, std::string> read_voice_timing(std::string_view text,
                                                                    int picture_width,
                                                                    int picture_height);

}  // namespace px::test
