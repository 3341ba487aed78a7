/*
 * Records where a picture has words and where it has drawings, then finds words that a drawing
 * crosses or that leave the shown part. Drawing code reaches the layout through the Cairo context
 * it was attached to. check_layout prints the faults and adds them to a count for the whole run,
 * so it belongs after the last drawing.
 */
#include "tools/resgen/layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace resgen {

namespace {

// Cairo tells user data apart by the address of the key, so attach and of must share this one
// object.
const cairo_user_data_key_t kLayoutKey{};
int g_faults = 0;

// A drawing crosses words where its mask is at least this opaque: the soft edge of a crayon
// line beside a word is not a crossing.
constexpr int kInkedAlpha = 96;

std::string describe(Box b) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f x %.0f)", b.x, b.y, b.w, b.h);
  return text;
}

}  // namespace

PictureLayout::PictureLayout(int width, int height, std::string_view name)
    : name_(name),
      width_(width),
      height_(height),
      mask_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)),
      shown_{0, 0, static_cast<double>(width), static_cast<double>(height)} {}

PictureLayout::~PictureLayout() {
  cairo_surface_destroy(mask_);
}

PictureLayout* PictureLayout::of(cairo_t* cr) {
  return static_cast<PictureLayout*>(cairo_get_user_data(cr, &kLayoutKey));
}

void PictureLayout::attach(cairo_t* cr) {
  // With no destroy function Cairo never frees the layout, which must outlive its use through cr.
  cairo_set_user_data(cr, &kLayoutKey, this, nullptr);
}

void PictureLayout::add_spoken(SpokenText spoken) {
  // Positions are clamped first so that at least one pixel is left for the size. In a picture 100
  // wide, x = 95 with w = 20 becomes w = 5.
  const auto keep_inside = [this](pondrix::narration::WordBox& b) {
    b.x = std::clamp(b.x, 0, width_ - 1);
    b.y = std::clamp(b.y, 0, height_ - 1);
    b.w = std::clamp(b.w, 1, width_ - b.x);
    b.h = std::clamp(b.h, 1, height_ - b.y);
  };
  for (auto& line : spoken.lines) keep_inside(line.box);
  for (auto& word : spoken.words) keep_inside(word.box);
  spoken_.push_back(std::move(spoken));
}

void PictureLayout::add_drawing(cairo_t* cr, cairo_pattern_t* drawing) {
  cairo_t* mask = cairo_create(mask_);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // With the same matrix, the drawing lands on the mask pixels that match the picture's.
  cairo_set_matrix(mask, &m);
  cairo_set_source(mask, drawing);
  cairo_paint(mask);
  cairo_destroy(mask);
}

// Rounds the box outwards to whole pixels and clips it to the picture; a box wholly outside counts
// 0.
int PictureLayout::inked_pixels(Box box) const {
  cairo_surface_flush(mask_);
  const unsigned char* data = cairo_image_surface_get_data(mask_);
  const int stride = cairo_image_surface_get_stride(mask_);
  const int x0 = std::max(0, static_cast<int>(std::floor(box.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.y)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(box.right())));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(box.bottom())));
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) count += data[y * stride + x] >= kInkedAlpha;
  }
  return count;
}

std::vector<std::string> PictureLayout::faults() const {
  std::vector<std::string> out;
  for (const Words& w : texts_) {
    if (const int n = inked_pixels(w.box); n > 0) {
      out.push_back(name_ + ": a drawing crosses \"" + w.text + "\" " + describe(w.box) + " in " +
                    std::to_string(n) + " pixels");
    }
    // Touching the edge is allowed, and one text can yield both faults.
    const Box& s = shown_;
    if (w.box.x < s.x || w.box.y < s.y || w.box.right() > s.right() ||
        w.box.bottom() > s.bottom()) {
      out.push_back(name_ + ": \"" + w.text + "\" " + describe(w.box) + " leaves the shown part " +
                    describe(s));
    }
  }
  return out;
}

void check_layout(const PictureLayout& layout) {
  for (const std::string& fault : layout.faults()) {
    std::fprintf(stderr, "pondrix-resgen: %s\n", fault.c_str());
    ++g_faults;
  }
}

int layout_faults() {
  return g_faults;
}

}  // namespace resgen
