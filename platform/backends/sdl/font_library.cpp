#include "platform/backends/sdl/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/backends/sdl/font_map.h"

namespace px {

int font_point_size(float size) {
  return std::max(1, static_cast<int>(std::lround(size)));
}

FontLibrary::~FontLibrary() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* FontLibrary::font(const TextStyle& style) {
  auto file = font_file(style.font);
  if (!file || !TTF_WasInit()) return nullptr;
  auto key = std::make_pair(*file, font_point_size(style.size));
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.emplace(key, TTF_OpenFont(file->c_str(), key.second)).first;
  return it->second;
}

Size FontLibrary::measure(const TextStyle& style, const std::string& text) {
  TTF_Font* f = font(style);
  if (!f) return {};
  Size size;
  if (style.mode == TextMode::wrapped) {
    if (SDL_Surface* s = render_white(style, text)) {
      size = {static_cast<float>(s->w), static_cast<float>(s->h)};
      SDL_FreeSurface(s);
    } else {
      size = {0, static_cast<float>(TTF_FontHeight(f))};
    }
  } else {
    int w = 0, h = TTF_FontHeight(f);
    if (!text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    size = {static_cast<float>(w), static_cast<float>(h)};
  }
  if (style.mode == TextMode::embossed) {
    size.w += 2 * kEmbossOffset;
    size.h += 2 * kEmbossOffset;
  }
  return size;
}

SDL_Surface* FontLibrary::render_white(const TextStyle& style, const std::string& text) {
  TTF_Font* f = font(style);
  if (!f || text.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  if (style.mode != TextMode::wrapped) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
  int align = style.align == TextAlign::left    ? TTF_WRAPPED_ALIGN_LEFT
              : style.align == TextAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER;
  TTF_SetFontWrappedAlign(f, align);
  // Without a width, lines break only where the text has line breaks.
  auto width = static_cast<Uint32>(std::max(0.0f, std::floor(style.wrap_width)));
  return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, width);
}

}  // namespace px
