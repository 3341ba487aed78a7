#pragma once
// Picture and text sizes for the display list, from the same fonts the canvas draws
// with. Picture sizes come from the file header (a decode only for unusual formats)
// and are kept until the file changes; so are the masks of where pictures show, decoded
// only when a touch first asks.

#include <map>
#include <memory>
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
  std::shared_ptr<const AlphaMask> image_alpha(const std::string& file) override;
  Size measure_text(const TextStyle& style, const std::string& text) override;

 private:
  struct KnownImage {
    FileIdentity identity;
    bool ok = false;
    Size size;
  };
  struct KnownMask {
    FileIdentity identity;
    std::shared_ptr<const AlphaMask> mask;  // null: not a picture the canvas draws
  };
  using TextKey = std::tuple<std::string, int, int, int, int, int, std::string>;

  FontLibrary& fonts_;
  std::map<std::string, KnownImage> images_;
  std::map<std::string, KnownMask> masks_;
  std::map<TextKey, Size> texts_;
};

}  // namespace px
