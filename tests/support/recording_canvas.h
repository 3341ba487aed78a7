#pragma once
// A canvas that keeps every call it gets, and metrics that read picture sizes from the
// headers of real files and give text a size that follows from its length alone.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace px::test {

struct CanvasCall {
  enum class Kind { image, rect, text, push_clip, pop_clip };
  Kind kind = Kind::image;
  std::string file;  // image
  std::string text;  // text
  Box box;
  float alpha = 1;
  Color color;
};

class RecordingCanvas : public Canvas {
 public:
  void draw_image(const std::string& file, const Box& dest, float alpha) override;
  void fill_rect(const Box& dest, Color color, float alpha) override;
  void draw_text(const TextStyle& style, const std::string& text, const Box& box, float scale_x,
                 float scale_y, float alpha) override;
  void push_clip(const Box& box) override;
  void pop_clip() override;

  const std::vector<CanvasCall>& calls() const { return calls_; }
  int64_t draw_calls() const { return draw_calls_; }
  // The images drawn, by file, in drawing order.
  std::vector<std::string> images() const;
  const CanvasCall* find_image(const std::string& file_suffix) const;
  void clear();

 private:
  std::vector<CanvasCall> calls_;
  int64_t draw_calls_ = 0;
};

// Text is 0.5 em wide per byte and 1.25 em high per line; wrapped text breaks at the
// wrap width by that same count. Pictures are sized from their headers and never
// decoded, so none has a mask of where it shows.
class FileMetrics : public Metrics {
 public:
  bool image_size(const std::string& file, Size& out) override;
  std::shared_ptr<const AlphaMask> image_alpha(const std::string&) override { return nullptr; }
  Size measure_text(const TextStyle& style, const std::string& text) override;
};

// Writes a real PNG file of the given size (one grey, uncompressed), creating folders.
void write_png(const std::string& file, uint32_t width, uint32_t height);
// Writes a minimal baseline JPEG header with the given size.
void write_jpeg_header(const std::string& file, uint16_t width, uint16_t height);

}  // namespace px::test
