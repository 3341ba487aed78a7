#pragma once
// Fonts opened with SDL_ttf at the size the text asks for (one point per content
// unit), shared by the canvas and the metrics so that both lay text out alike. Text
// is rendered in white; the canvas tints it with the style's colour.

#include <map>
#include <string>
#include <utility>

#include "platform/geometry.h"
#include "platform/text_style.h"
#include "platform/text_wrap.h"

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
  // The lines of wrapped text: as many as the style's box shows whole (or
  // kMaxFreeLines when the box grows with the text), the last one cut short with an
  // ellipsis when text is left over. Nothing for a missing font.
  WrappedText wrap(const TextStyle& style, const std::string& text);

  // A wrapped box that grows with its text still stops at this many lines.
  static constexpr int kMaxFreeLines = 200;

 private:
  SDL_Surface* render_lines(_TTF_Font* font, const TextStyle& style, const WrappedText& wrapped);

  std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
};

// The point size a style's size is opened at.
int font_point_size(float size);

}  // namespace px
