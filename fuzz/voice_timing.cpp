// Any bytes as a page's narration timing file, for a picture whose size the first two
// bytes choose. Besides not failing, the reader must keep the file's rules in what it
// gives back: at least one and at most 2000 words in speaking order, each with a box
// inside the picture and a word without control characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reading/voice_timing.h"

namespace {

bool well_formed(const pondrix::SpokenWord& w, pondrix::PixelSize picture) {
  if (w.start_ms < 0 || w.start_ms > w.end_ms) return false;
  if (w.x < 0 || w.y < 0 || w.w <= 0 || w.h <= 0) return false;
  if (w.x + w.w > picture.w || w.y + w.h > picture.h) return false;
  if (w.text.empty()) return false;
  for (char c : w.text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const pondrix::PixelSize picture{1 + data[0] * 16, 1 + data[1] * 16};
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto words = pondrix::read_voice_timing(text, picture);
  if (!words) return 0;
  if (words->empty() || words->size() > pondrix::kMaxVoiceWords) std::abort();
  for (size_t i = 0; i < words->size(); ++i) {
    if (!well_formed((*words)[i], picture)) std::abort();
    if (i > 0 && (*words)[i].start_ms < (*words)[i - 1].start_ms) std::abort();
  }
  return 0;
}
