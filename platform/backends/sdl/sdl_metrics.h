#pragma once
// Picture and text sizes for the display list, from the same fonts the canvas draws
// with. Picture sizes come from the file header (a decode only for unusual formats)
// and are kept until the file changes.

#include <map>
#include <string>
#include <tuple>

#include "platform/backends/sdl/file_identity.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/canvas.h"

namespace px {

class SdlMetrics : public Metrics {
 public:
  explicit SdlMetrics(FontLibrary& fonts) : fonts_(fonts) {}

  bool image_size(const std::string& file, Size& out) override;
  Size measure_text(const TextStyle& style, const std::string& text) override;

 private:
  struct KnownImage {
    FileIdentity identity;
    bool ok = false;
    Size size;
  };
  using TextKey = std::tuple<std::string, int, int, int, int, int, std::string>;

  FontLibrary& fonts_;
  std::map<std::string, KnownImage> images_;
  std::map<TextKey, Size> texts_;
};

}  // namespace px
