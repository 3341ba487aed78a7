// The pictures of the two package rows that start-up seeds into the database: the built-in
// animals package and the children's contest, stored as Base64 text of 8-bit palette PNGs.
#include <string>

#include "tools/resgen/base64.h"
#include "tools/resgen/families.h"
#include "tools/resgen/package_card.h"

namespace resgen {

namespace {

void seed(const std::filesystem::path& file, int w, int h, CardText text, Colour tint,
          std::initializer_list<Motif> drawings) {
  Canvas canvas(w, h, file.filename().string());
  draw_package_card(canvas, text, tint, drawings);
  write_bytes(file, base64(encode_png(canvas, kLoosePalette)));
}

}  // namespace

void make_seed_pictures(const std::filesystem::path& res) {
  seed(res / "seed" / "2013free.b64", 569, 623, {"Animals", "11 questions \u2014 free"},
       rgb(0x2e9e6b), {Motif::Zebra, Motif::Giraffe, Motif::Hedgehog});
  seed(res / "seed" / "pdx_comp.b64", 567, 627,
       {"Children's contest", "draw your answer!", "Send us your drawing!"}, rgb(0xef6c00),
       {Motif::Paintbrush, Motif::Star, Motif::Rainbow});
}

}  // namespace resgen
