#include "platform/backends/sdl/sdl_metrics.h"

#include <SDL_surface.h>

#include <cmath>
#include <vector>

#include "platform/backends/sdl/font_map.h"
#include "platform/backends/sdl/image_header.h"
#include "platform/picture_decoder.h"

namespace px {

namespace {

// Bounds the text size cache: labels that change every frame (counters) would
// otherwise grow it without end.
constexpr size_t kMaxMeasuredTexts = 4096;

// The picture's alpha as the canvas sees it: decoded and converted to the same layout,
// so that a colour key or a palette's see-through entries count as they are drawn.
std::shared_ptr<const AlphaMask> decode_alpha(const std::string& file) {
  const auto bytes = read_picture_file(file);
  if (!bytes) return nullptr;
  DecodedPicture decoded = decode_picture(*bytes);
  if (!decoded.surface) return nullptr;
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return nullptr;
  std::vector<uint8_t> alpha;
  alpha.reserve(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  for (int y = 0; y < argb->h; y++) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; x++) alpha.push_back(static_cast<uint8_t>(row[x] >> 24));
  }
  return std::make_shared<const AlphaMask>(argb->w, argb->h, alpha);
}

}  // namespace

std::shared_ptr<const AlphaMask> SdlMetrics::image_alpha(const std::string& file) {
  FileIdentity identity = FileIdentity::of(file);
  if (!identity.exists) return nullptr;  // asked again once it is here
  auto it = masks_.find(file);
  if (it == masks_.end() || !(it->second.identity == identity))
    it = masks_.insert_or_assign(file, KnownMask{identity, decode_alpha(file)}).first;
  return it->second.mask;
}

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
