// What the app says to a child who cannot read yet, outside the pages' own narration: the
// grown-ups' gate asks them to fetch a grown-up. Spoken by the pages' voice, at their pace
// and loudness.
#include <filesystem>

#include "tools/resgen/families.h"
#include "tools/resgen/page_voice.h"

namespace resgen {

void make_spoken_prompts(const std::filesystem::path& resources) {
  std::filesystem::create_directories(resources / "sound");
  write_spoken_words("Ask a grown-up!", resources / "sound" / "ask_a_grown_up.mp3");
}

}  // namespace resgen
