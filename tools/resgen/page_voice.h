#pragma once

#include <filesystem>

#include "tools/resgen/canvas.h"

namespace resgen {

// Narrates the picture's spoken text into <stem>_voice.mp3 and <stem>_voice.txt, given the
// path without the ending: the built-in pages' narration, made with the pictures.
void write_narration(const Canvas& canvas, const std::filesystem::path& stem);

// Writes the picture's spoken text as an author's page text ("<x> <y> <w> <h> <text>" a drawn
// line, a blank line between passages), for add-package to narrate; without `boxes`, each
// line's text alone, as an author writes it who leaves the boxes to be found.
void write_page_text(const Canvas& canvas, const std::filesystem::path& file, bool boxes = true);

}  // namespace resgen
