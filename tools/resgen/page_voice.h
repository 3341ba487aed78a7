#pragma once

#include <filesystem>
#include <string>

#include "tools/resgen/canvas.h"

namespace resgen {

// Narrates the picture's spoken text into <stem>_voice.mp3 and <stem>_voice.txt, given the
// path without the ending: the built-in pages' narration, made with the pictures.
void write_narration(const Canvas& canvas, const std::filesystem::path& stem);

// Speaks `words` into an MP3 at `file`, as the pages are narrated: words the app says that no
// picture shows, so without a timing file.
void write_spoken_words(const std::string& words, const std::filesystem::path& file);

// Writes the picture's spoken text as an author's page text ("<x> <y> <w> <h> <text>" a drawn
// line, a blank line between passages), for add-package to narrate; without `boxes`, each
// line's text alone, as an author writes it who leaves the boxes to be found.
void write_page_text(const Canvas& canvas, const std::filesystem::path& file, bool boxes = true);

}  // namespace resgen
