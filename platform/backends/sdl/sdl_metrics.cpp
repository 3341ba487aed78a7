#include "platform/backends/sdl/sdl_metrics.h"

#include <cmath>

#include "platform/backends/sdl/font_map.h"
#include "platform/backends/sdl/image_header.h"

namespace px {

namespace {

// Bounds the text size cache: labels that change every frame (counters) would
// otherwise grow it without end.
constexpr size_t kMaxMeasuredTexts = 4096;

}  // namespace

bool SdlMetrics::image_size(const std::string& file, Size& out) {
  FileIdentity identity = FileIdentity::of(file);
  if (!identity.exists) return false;
  auto it = images_.find(file);
  if (it == images_.end() || !(it->second.identity == identity)) {
    // Only PNG and JPEG within the picture bounds are drawn (SdlCanvas), so only they
    // have a size; nothing is decoded to learn one.
    auto size = read_image_header(file);
    it = images_
             .insert_or_assign(file, KnownImage{identity, size.has_value(), size.value_or(Size{})})
             .first;
  }
  if (it->second.ok) out = it->second.size;
  return it->second.ok;
}

Size SdlMetrics::measure_text(const TextStyle& style, const std::string& text) {
  TextKey key{std::string(font_mapping(style.font).name),
              font_point_size(style.size),
              static_cast<int>(style.mode),
              static_cast<int>(style.align),
              static_cast<int>(std::floor(style.wrap_width)),
              static_cast<int>(std::floor(style.wrap_height)),
              text};
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  Size size = fonts_.measure(style, text);
  if (texts_.size() >= kMaxMeasuredTexts) texts_.clear();
  texts_.emplace(std::move(key), size);
  return size;
}

}  // namespace px
