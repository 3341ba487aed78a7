#pragma once
// Fonts opened with SDL_ttf at the size the text asks for (one point per content
// unit), shared by the canvas and the metrics so that both lay text out alike. Text
// is rendered in white; the canvas tints it with the style's colour.

#include <map>
#include <string>
#include <utility>

#include "platform/geometry.h"
#include "platform/text_style.h"

struct _TTF_Font;
struct SDL_Surface;

namespace px {

class FontLibrary {
 public:
  // The offset of the highlight and shadow copies of embossed text, in content units.
  static constexpr int kEmbossOffset = 1;

  FontLibrary() = default;
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Nothing when the font cannot be found or opened.
  _TTF_Font* font(const TextStyle& style);

  // The size the text takes at the style's size, embossing included.
  Size measure(const TextStyle& style, const std::string& text);
  // The text in white on transparent, one line or wrapped as the style says (without
  // the emboss copies); null for empty text or a missing font. The caller frees it.
  SDL_Surface* render_white(const TextStyle& style, const std::string& text);

 private:
  std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
};

// The point size a style's size is opened at.
int font_point_size(float size);

}  // namespace px
