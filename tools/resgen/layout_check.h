#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "narration/drawn_words.h"
#include "tools/resgen/geometry.h"

namespace resgen {

// What one spoken draw_text call drew: its lines as an author's page text gives them, and its
// words with their own boxes from the text layout.
struct SpokenText {
  std::vector<pondrix::narration::DrawnLine> lines;
  pondrix::narration::Passage words;
};

// What one picture holds where: the ink boxes of its words and a mask of its drawings, both in
// the picture's pixels. The generator refuses a picture in which a drawing crosses a word, and
// one whose words leave the area that the screen shows of it.
class PictureLayout {
 public:
  PictureLayout(int width, int height, std::string_view name);
  ~PictureLayout();
  PictureLayout(const PictureLayout&) = delete;
  PictureLayout& operator=(const PictureLayout&) = delete;

  // The layout that a canvas's context records into, or none for a context of no canvas.
  static PictureLayout* of(cairo_t* cr);
  void attach(cairo_t* cr);

  void add_text(std::string_view text, Box device_box) {
    texts_.push_back({std::string(text), device_box});
  }
  // Boxes in the picture's pixels, kept inside the picture.
  void add_spoken(SpokenText spoken);
  const std::vector<SpokenText>& spoken() const { return spoken_; }
  // Paints a drawing (a popped Cairo group, in user space of cr) into the mask.
  void add_drawing(cairo_t* cr, cairo_pattern_t* drawing);
  // Faint backdrop drawings between pause() and resume() are paper, not drawings.
  void pause() { ++paused_; }
  void resume() { --paused_; }
  bool recording() const { return paused_ == 0; }
  // Words must lie wholly inside this box, as where the screen crops the picture.
  void keep_words_inside(Box box) { shown_ = box; }

  const std::string& name() const { return name_; }
  // Every fault of the picture, one line each; empty when it is sound.
  std::vector<std::string> faults() const;

 private:
  struct Words {
    std::string text;
    Box box;
  };
  int inked_pixels(Box box) const;

  std::string name_;
  int width_, height_;
  cairo_surface_t* mask_;
  std::vector<Words> texts_;
  std::vector<SpokenText> spoken_;
  Box shown_;
  int paused_ = 0;
};

// Reports the picture's faults on stderr and counts them; the run fails when any were found.
void check_layout(const PictureLayout& layout);
int layout_faults();

}  // namespace resgen
