#pragma once
// A PNG writer for the headless driver's screenshots. Scripts take many shots, and
// SDL_image's encoder (zlib level 6, adaptive filters) spent most of a scripted read on
// compressing them. This one writes the same pixels, 8-bit RGBA with alpha as drawn,
// with the fastest zlib level: larger files, a fraction of the time. Stored (deflate's
// uncompressed blocks) is faster still, about 3 MB a shot, for QA runs where only the
// pixels matter. Any PNG reader decodes both to exactly the pixels IMG_SavePNG would have
// stored.

#include <string>

struct SDL_Surface;

namespace px {

enum class PngPacking { fastest_compression, stored };

// Writes the surface to `file` as a PNG. False when it cannot convert or write.
bool write_fast_png(SDL_Surface* surface, const std::string& file,
                    PngPacking packing = PngPacking::fastest_compression);

}  // namespace px
