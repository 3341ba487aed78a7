// The app's icon in the hicolor sizes a desktop asks for: the zebra of the built-in
// package's first question on a sky-blue tile, drawn once on a 512-unit canvas and scaled,
// so that every size shows the same crayon strokes.
#include <string>

#include "tools/resgen/canvas.h"
#include "tools/resgen/families.h"
#include "tools/resgen/motif.h"

namespace resgen {

namespace {

constexpr double kDesignSide = 512;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

void icon(const std::filesystem::path& file, int side) {
  // One seed for every size: the same wobble, only scaled.
  Canvas canvas(side, side, "pondrix-icon");
  cairo_scale(canvas.cr(), side / kDesignSide, side / kDesignSide);
  Crayon& c = canvas.crayon();
  const Box tile{8, 8, kDesignSide - 16, kDesignSide - 16};
  c.flat(rounded_rect_points(tile, 96), rgb(0x8fd3f4));
  c.flat(rounded_rect_points({8, 360, kDesignSide - 16, 144}, 96), rgb(0x9ccf6a));
  draw_motif(c, Motif::Zebra, tile.inset(56));
  write_png(canvas, file, kTruecolour);
}

}  // namespace

void make_app_icon(const std::filesystem::path& resources) {
  const std::filesystem::path dir = resources / "icons";
  std::filesystem::create_directories(dir);
  for (int side : kSizes) icon(dir / ("pondrix-" + std::to_string(side) + ".png"), side);
}

}  // namespace resgen
