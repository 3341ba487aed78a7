/*
 * Opens fonts, measures and wraps text, and renders it as white surfaces. The other methods get
 * their font from font(), which keeps opened fonts in fonts_, and return an empty result when it
 * gives null. wrap() chooses the line breaks for both measure() and render_white(), so the
 * measured size and the drawn text rest on the same lines. render_lines() then draws each line
 * separately and merges them into one surface.
 */
#include "platform/backends/sdl/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/backends/sdl/font_map.h"

namespace px {

namespace {

// Takes over `s`: the caller must go on with the returned surface only, which is null when the
// conversion fails.
SDL_Surface* convert_to_argb(SDL_Surface* s) {
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return converted;
}

// Copies the coverage (alpha) of white text `from` into `to` at (x, y), keeping the
// larger of the two at every pixel. Both are ARGB8888.
void merge_coverage(SDL_Surface* from, SDL_Surface* to, int x, int y) {
  for (int row = 0; row < from->h; ++row) {
    int ty = y + row;
    // Rows and columns that fall outside `to` are skipped, so no write leaves its pixels.
    if (ty < 0 || ty >= to->h) continue;
    auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                static_cast<ptrdiff_t>(row) * from->pitch);
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) +
                                          static_cast<ptrdiff_t>(ty) * to->pitch);
    for (int col = 0; col < from->w; ++col) {
      int tx = x + col;
      if (tx < 0 || tx >= to->w) continue;
      // Coverage 0x40 meeting 0xC0 gives 0xC0FFFFFF: the colour stays white and only alpha varies.
      Uint32 a = std::max(src[col] >> 24, dst[tx] >> 24);
      dst[tx] = (a << 24) | 0x00FFFFFFu;
    }
  }
}

}  // namespace

// Rounds to the nearest whole point and never below 1: 16.5 opens at 17, 0.3 at 1.
int font_point_size(float size) {
  return std::max(1, static_cast<int>(std::lround(size)));
}

FontLibrary::~FontLibrary() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* FontLibrary::font(const TextStyle& style) {
  auto file = font_file(style.font);
  // This null is not stored, so a call made after SDL_ttf is initialised can still succeed.
  if (!file || !TTF_WasInit()) return nullptr;
  // The key holds the rounded size, so 15.8 and 16.2 share one opened font.
  auto key = std::make_pair(*file, font_point_size(style.size));
  auto it = fonts_.find(key);
  // A failed open is stored as null and not tried again, which is why the destructor checks each
  // entry.
  if (it == fonts_.end()) it = fonts_.emplace(key, TTF_OpenFont(file->c_str(), key.second)).first;
  return it->second;
}

Size FontLibrary::measure(const TextStyle& style, const std::string& text) {
  TTF_Font* f = font(style);
  if (!f) return {};
  Size size;
  if (style.mode == TextMode::wrapped) {
    WrappedText wrapped = wrap(style, text);
    int widest = 0;
    for (const std::string& line : wrapped.lines) {
      int w = 0, h = 0;
      if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    // Text without lines still takes the height of one. Three lines with a skip of 20 and a font
    // height of 22 take 2 * 20 + 22 = 62.
    auto lines = static_cast<int>(std::max<size_t>(1, wrapped.lines.size()));
    int height = (lines - 1) * std::max(1, TTF_FontLineSkip(f)) + TTF_FontHeight(f);
    size = {static_cast<float>(widest), static_cast<float>(height)};
  } else {
    int w = 0, h = TTF_FontHeight(f);
    if (!text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    size = {static_cast<float>(w), static_cast<float>(h)};
  }
  // The highlight and shadow copies add one unit on each side: 40x18 becomes 42x20.
  if (style.mode == TextMode::embossed) {
    size.w += 2 * kEmbossOffset;
    size.h += 2 * kEmbossOffset;
  }
  return size;
}

WrappedText FontLibrary::wrap(const TextStyle& style, const std::string& text) {
  TTF_Font* f = font(style);
  if (!f) return {};
  int skip = std::max(1, TTF_FontLineSkip(f));
  // A box 50 high with a line skip of 20 shows 2 lines, and one lower than a single line still
  // shows 1.
  int max_lines = style.wrap_height > 0
                      ? std::max(1, static_cast<int>(std::floor(style.wrap_height / skip)))
                      : kMaxFreeLines;
  auto measure = [f](std::string_view piece) {
    // A string_view need not end in a null character, which TTF_SizeUTF8 requires, so the piece is
    // copied.
    std::string line(piece);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
  };
  return wrap_text(text, std::floor(style.wrap_width), max_lines, measure);
}

SDL_Surface* FontLibrary::render_white(const TextStyle& style, const std::string& text) {
  TTF_Font* f = font(style);
  if (!f || text.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  if (style.mode != TextMode::wrapped) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
  return render_lines(f, style, wrap(style, text));
}

// Each line is rendered on its own and copied in at its place; where lines overlap
// (a line skip smaller than the glyphs' height) the stronger coverage wins, so the
// white of one line is never cleared by the transparent edge of the next.
SDL_Surface* FontLibrary::render_lines(TTF_Font* f, const TextStyle& style,
                                       const WrappedText& wrapped) {
  const SDL_Color white{255, 255, 255, 255};
  std::vector<SDL_Surface*> rendered;
  int widest = 0;
  for (const std::string& line : wrapped.lines) {
    SDL_Surface* s = nullptr;
    if (!line.empty()) s = TTF_RenderUTF8_Blended(f, line.c_str(), white);
    if (s) s = convert_to_argb(s);
    if (s) widest = std::max(widest, s->w);
    // Null is stored for an empty or failed line too, so that the index still gives each line's
    // vertical place.
    rendered.push_back(s);
  }
  int skip = std::max(1, TTF_FontLineSkip(f));
  int height = static_cast<int>(rendered.size() - 1) * skip + TTF_FontHeight(f);
  SDL_Surface* out = nullptr;
  // When no line has any width, nothing is created and the result is null.
  if (widest > 0)
    out = SDL_CreateRGBSurfaceWithFormat(0, widest, std::max(1, height), 32,
                                         SDL_PIXELFORMAT_ARGB8888);
  if (out) {
    // Starts as white with no coverage, because merging keeps the larger alpha and would keep
    // whatever was there.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    for (size_t i = 0; i < rendered.size(); ++i) {
      if (!rendered[i]) continue;
      int x = style.align == TextAlign::left    ? 0
              : style.align == TextAlign::right ? widest - rendered[i]->w
                                                : (widest - rendered[i]->w) / 2;
      merge_coverage(rendered[i], out, x, static_cast<int>(i) * skip);
    }
  }
  // The line surfaces belong to this method and are freed even when `out` could not be made; `out`
  // passes to the caller.
  for (SDL_Surface* s : rendered)
    if (s) SDL_FreeSurface(s);
  return out;
}

}  // namespace px
