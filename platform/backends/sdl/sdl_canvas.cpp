/*
 * Draws pictures, filled boxes and text through an SDL renderer, keeping the textures it makes in
 * two caches, one by file and one by text and layout. A frame runs from begin_frame(), which
 * advances the frame number and clears the clips, through draw calls that stamp the cache entries
 * they use, to end_frame(), which drops entries this frame did not use, oldest first, while the
 * texture total is over budget. Boxes come in content units; negative extents become flips, and
 * what lies outside the current clip is skipped.
 */
#include "platform/backends/sdl/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/backends/sdl/font_map.h"
#include "platform/backends/sdl/image_header.h"
#include "platform/picture_decoder.h"

namespace px {

namespace {

// Embossed text: a light copy up-left and a dark copy down-right under the text.
constexpr Color kEmbossHighlight{255, 255, 255, 160};
constexpr Color kEmbossShadow{0, 0, 0, 160};

Uint8 to_byte(float v) {
  return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Edges that only touch do not count, and an empty box overlaps nothing, so under an empty clip
// nothing is drawn.
bool overlaps(const Box& a, const Box& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.right() && b.x < a.right() &&
         a.y < b.bottom() && b.y < a.bottom();
}

// A flipped box (negative extent from a negative scale) as a positive one and the flip.
Box unflip(Box b, SDL_RendererFlip& flip) {
  int f = SDL_FLIP_NONE;
  // With x 100 and w -40 the box covers 60 to 100, so it becomes x 60, w 40 and a horizontal flip.
  // The position has to move before the sign of the extent changes.
  if (b.w < 0) {
    b.x += b.w;
    b.w = -b.w;
    f |= SDL_FLIP_HORIZONTAL;
  }
  if (b.h < 0) {
    b.y += b.h;
    b.h = -b.h;
    f |= SDL_FLIP_VERTICAL;
  }
  flip = static_cast<SDL_RendererFlip>(f);
  return b;
}

// Whether any pixel of an ARGB8888 surface is see-through. Pictures saved with an alpha
// channel they do not use are drawn as opaque: copying is much cheaper than blending.
bool any_transparent(const SDL_Surface* s) {
  for (int y = 0; y < s->h; y++) {
    auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; x++)
      if ((row[x] >> 24) != 0xFF) return true;
  }
  return false;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, FontLibrary& fonts, SdlCanvasOptions options)
    : renderer_(renderer), fonts_(fonts), options_(options) {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    max_w_ = info.max_texture_width;
    max_h_ = info.max_texture_height;
  }
  // The option can only lower a limit the renderer reports. Where neither gives one, the limit
  // stays unset and load_picture() makes a single tile of the whole picture.
  if (options_.max_texture_size > 0) {
    max_w_ = max_w_ > 0 ? std::min(max_w_, options_.max_texture_size) : options_.max_texture_size;
    max_h_ = max_h_ > 0 ? std::min(max_h_, options_.max_texture_size) : options_.max_texture_size;
  }
}

// SDL frees a renderer's textures along with the renderer, so the canvas has to go first.
SdlCanvas::~SdlCanvas() {
  drop_textures();
}

void SdlCanvas::begin_frame() {
  frame_++;
  draw_calls_ = 0;
  clips_.clear();
  apply_clip();
}

void SdlCanvas::end_frame() {
  if (texture_bytes_ <= options_.texture_budget_bytes) return;
  // Oldest first; what this frame drew stays.
  struct Unused {
    uint64_t used_frame;
    std::map<std::string, Picture>::iterator picture;
    std::map<TextKey, TextTexture>::iterator text;
  };
  // Each entry points into one of the two maps and holds the other map's end. Erasing from a
  // std::map leaves iterators to other elements valid, so the loop below can erase as it goes.
  std::vector<Unused> unused;
  // A picture that failed to load holds no bytes: dropping it would gain nothing and have the file
  // tried again.
  for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
    if (it->second.used_frame < frame_ && it->second.bytes > 0)
      unused.push_back({it->second.used_frame, it, texts_.end()});
  for (auto it = texts_.begin(); it != texts_.end(); ++it)
    if (it->second.used_frame < frame_)
      unused.push_back({it->second.used_frame, pictures_.end(), it});
  std::stable_sort(unused.begin(), unused.end(),
                   [](const Unused& a, const Unused& b) { return a.used_frame < b.used_frame; });
  for (const Unused& u : unused) {
    // Checked before each entry, so freeing stops once the budget is met: with a budget of 10 MB,
    // 13 MB in use and unused entries of 2 MB each, two go and 9 MB stay.
    if (texture_bytes_ <= options_.texture_budget_bytes) break;
    if (u.picture != pictures_.end()) {
      free_picture(u.picture->second);
      pictures_.erase(u.picture);
    } else {
      if (u.text->second.texture) SDL_DestroyTexture(u.text->second.texture);
      texture_bytes_ -= u.text->second.bytes;
      texts_.erase(u.text);
    }
  }
}

void SdlCanvas::drop_textures() {
  for (auto& [file, pic] : pictures_) free_picture(pic);
  pictures_.clear();
  for (auto& [key, t] : texts_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  texts_.clear();
  texture_bytes_ = 0;
}

void SdlCanvas::free_picture(Picture& pic) {
  for (auto& tile : pic.tiles) SDL_DestroyTexture(tile.texture);
  pic.tiles.clear();
  texture_bytes_ -= pic.bytes;
  pic.bytes = 0;
}

SdlCanvas::Picture* SdlCanvas::picture(const std::string& file) {
  auto [it, fresh] = pictures_.try_emplace(file);
  Picture& pic = it->second;
  // The file is looked up on disk at most once a frame, however often it is drawn. A changed
  // identity frees the old tiles and loads the file again; otherwise the cached tiles serve.
  if (fresh || pic.checked_frame != frame_) {
    // Taken before the file is read: if the file is replaced in between, the stored identity is
    // the older one, and the next frame that draws it sees a difference and loads it again.
    FileIdentity now = FileIdentity::of(file);
    if (fresh || !(now == pic.identity)) {
      free_picture(pic);
      pic.identity = now;
      if (now.exists) load_picture(file, pic);
    }
    pic.checked_frame = frame_;
  }
  pic.used_frame = frame_;
  return pic.tiles.empty() ? nullptr : &pic;
}

void SdlCanvas::load_picture(const std::string& file, Picture& pic) {
  // Pictures come from packages and the catalogue too: one that is no PNG or JPEG, is
  // beyond the picture bounds or does not decode is not drawn, and is not tried again
  // until the file changes.
  const std::optional<std::string> bytes = read_picture_file(file);
  if (!bytes) return;
  DecodedPicture decoded = decode_picture(*bytes);
  if (!decoded.surface) {
    SDL_Log("picture %s not drawn: %s", file.c_str(), decoded.problem.c_str());
    return;
  }
  SDL_Surface* loaded = decoded.surface.get();
  // Asked of the surface as decoded, because after the conversion every picture has an alpha
  // channel. Where transparency is impossible the scan of all pixels is skipped.
  bool may_have_alpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) ||
                        SDL_HasColorKey(loaded) || loaded->format->palette;
  // One plain 32-bit layout, so tiles can point into its rows.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  decoded.surface.reset();
  if (!rgba) return;
  pic.has_alpha = may_have_alpha && any_transparent(rgba);
  pic.w = rgba->w;
  pic.h = rgba->h;
  // With a limit of 2048, a picture 5000 wide is cut into columns of 2048, 2048 and 904.
  int tile_w = max_w_ > 0 ? max_w_ : pic.w, tile_h = max_h_ > 0 ? max_h_ : pic.h;
  for (int y = 0; y < pic.h; y += tile_h) {
    for (int x = 0; x < pic.w; x += tile_w) {
      SDL_Rect part{x, y, std::min(tile_w, pic.w - x), std::min(tile_h, pic.h - y)};
      auto* start = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
      // The view borrows the rows of rgba and steps by its pitch, so no pixels are copied here.
      // Freeing the view leaves them alone, and rgba has to outlive it.
      SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(start, part.w, part.h, 32, rgba->pitch,
                                                             SDL_PIXELFORMAT_ARGB8888);
      SDL_Texture* texture = view ? SDL_CreateTextureFromSurface(renderer_, view) : nullptr;
      if (view) SDL_FreeSurface(view);
      if (!texture) {
        free_picture(pic);
        SDL_FreeSurface(rgba);
        return;
      }
      pic.tiles.push_back({texture, part});
      pic.bytes += static_cast<size_t>(part.w) * part.h * 4;
    }
  }
  texture_bytes_ += pic.bytes;
  SDL_FreeSurface(rgba);
}

// The content area: the renderer's viewport is where it lies in the output (the window
// backends fit it there), and drawing is in content units relative to that viewport.
Box SdlCanvas::visible_area() const {
  // push_clip() has already cut each clip to the one below it, so the top one alone is what shows.
  if (!clips_.empty()) return clips_.back();
  return {0, 0, kContentWidth, kContentHeight};
}

void SdlCanvas::copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dest,
                     SDL_RendererFlip flip) {
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopyF(renderer_, texture, &src, &dest);
  else
    SDL_RenderCopyExF(renderer_, texture, &src, &dest, 0, nullptr, flip);
  draw_calls_++;
}

void SdlCanvas::draw_image(const std::string& file, const Box& dest_in, float alpha) {
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Box dest = unflip(dest_in, flip);
  Box visible = visible_area();
  // These tests come before the cache is asked, so a picture out of sight is neither loaded nor
  // stamped as used.
  if (alpha <= 0 || dest.w <= 0 || dest.h <= 0 || !overlaps(dest, visible)) return;
  Picture* pic = picture(file);
  if (!pic) return;
  float kx = dest.w / static_cast<float>(pic->w), ky = dest.h / static_cast<float>(pic->h);
  SDL_BlendMode blend = pic->has_alpha || alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  // Under a flip the tiles change places as well as being mirrored: in a picture 5000 wide, the
  // tile at 0 with width 2048 goes to 2952, and the last, at 4096 with width 904, goes to 0.
  for (const Tile& tile : pic->tiles) {
    // Tile edges are placed from the picture's own edges, so neighbours meet exactly.
    int px0 = flip & SDL_FLIP_HORIZONTAL ? pic->w - tile.part.x - tile.part.w : tile.part.x;
    int py0 = flip & SDL_FLIP_VERTICAL ? pic->h - tile.part.y - tile.part.h : tile.part.y;
    float left = dest.x + px0 * kx, top = dest.y + py0 * ky;
    float right = dest.x + (px0 + tile.part.w) * kx, bottom = dest.y + (py0 + tile.part.h) * ky;
    if (pic->tiles.size() > 1) {
      left = std::round(left), top = std::round(top);
      right = std::round(right), bottom = std::round(bottom);
    }
    Box box{left, top, right - left, bottom - top};
    if (!overlaps(box, visible)) continue;
    SDL_SetTextureBlendMode(tile.texture, blend);
    SDL_SetTextureAlphaMod(tile.texture, to_byte(alpha));
    SDL_SetTextureColorMod(tile.texture, 255, 255, 255);
    SDL_Rect src{0, 0, tile.part.w, tile.part.h};
    copy(tile.texture, src, {box.x, box.y, box.w, box.h}, flip);
  }
}

void SdlCanvas::fill_rect(const Box& dest_in, Color color, float alpha) {
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Box dest = unflip(dest_in, flip);
  Uint8 a = to_byte(alpha * color.a / 255.0f);
  if (a == 0 || dest.w <= 0 || dest.h <= 0 || !overlaps(dest, visible_area())) return;
  SDL_SetRenderDrawBlendMode(renderer_, a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
  SDL_FRect rect{dest.x, dest.y, dest.w, dest.h};
  SDL_RenderFillRectF(renderer_, &rect);
  draw_calls_++;
}

SdlCanvas::TextTexture* SdlCanvas::text_texture(const TextStyle& style, const std::string& text) {
  // Colour and embossing are left out because draw_text() applies them to the finished texture, so
  // texts that differ only there share one. The font goes in by its mapped name, and the wrap box
  // and alignment count only for wrapped text.
  TextKey key{std::string(font_mapping(style.font).name),
              font_point_size(style.size),
              style.mode == TextMode::wrapped ? 1 : 0,
              style.mode == TextMode::wrapped ? static_cast<int>(style.align) : 0,
              style.mode == TextMode::wrapped ? static_cast<int>(std::floor(style.wrap_width)) : 0,
              style.mode == TextMode::wrapped ? static_cast<int>(std::floor(style.wrap_height)) : 0,
              text};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextTexture made;
    if (SDL_Surface* s = fonts_.render_white(style, text)) {
      made.texture = SDL_CreateTextureFromSurface(renderer_, s);
      made.w = s->w;
      made.h = s->h;
      SDL_FreeSurface(s);
    }
    if (made.texture) {
      SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
      made.bytes = static_cast<size_t>(made.w) * made.h * 4;
      texture_bytes_ += made.bytes;
    }
    // A text that cannot be drawn is remembered too, so it is not tried every frame.
    it = texts_.emplace(std::move(key), made).first;
  }
  it->second.used_frame = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void SdlCanvas::draw_text(const TextStyle& style, const std::string& text, const Box& box_in,
                          float scale_x, float scale_y, float alpha) {
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Box box = unflip(box_in, flip);
  Box visible = visible_area();
  if (alpha <= 0 || text.empty() || !overlaps(box, visible)) return;
  TextTexture* t = text_texture(style, text);
  if (!t) return;
  // The sign of the scale is dropped here, as the flip taken from the box already carries it.
  float sx = std::fabs(scale_x), sy = std::fabs(scale_y);
  bool embossed = style.mode == TextMode::embossed;
  float pad = embossed ? static_cast<float>(FontLibrary::kEmbossOffset) : 0;
  // What shows of a wrapped box is cut at the box's height.
  int shown_h = t->h;
  // The box is scaled but the texture is not, so its height is divided by the scale: a box 45 high
  // at scale 2 shows 23 rows.
  if (style.mode == TextMode::wrapped && sy > 0)
    shown_h = std::min(t->h, static_cast<int>(std::ceil(box.h / sy)));
  float w = (t->w + 2 * pad) * sx, h = (shown_h + 2 * pad) * sy;
  float x = style.align == TextAlign::left    ? box.x
            : style.align == TextAlign::right ? box.right() - w
                                              : box.x + (box.w - w) / 2;
  float y = style.mode == TextMode::wrapped ? box.y : box.y + (box.h - h) / 2;
  SDL_Rect src{0, 0, t->w, shown_h};
  auto layer = [&](Color c, float dx, float dy) {
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, to_byte(alpha * c.a / 255.0f));
    copy(t->texture, src, {x + dx * sx, y + dy * sy, t->w * sx, shown_h * sy}, flip);
  };
  // With a pad of 1 the highlight lies at 0, the text at 1 and the shadow at 2, both across and
  // down. The text comes last so that it covers the copies.
  if (embossed) {
    layer(kEmbossHighlight, 0, 0);
    layer(kEmbossShadow, 2 * pad, 2 * pad);
  }
  layer(style.color, pad, pad);
}

void SdlCanvas::push_clip(const Box& box) {
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Box b = unflip(box, flip);
  clips_.push_back(clips_.empty() ? b.intersect(visible_area()) : b.intersect(clips_.back()));
  apply_clip();
}

void SdlCanvas::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
  apply_clip();
}

void SdlCanvas::apply_clip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Box& c = clips_.back();
  // Rounded outwards, so that partly covered pixels are kept: 10.4 to 20.2 becomes 10 to 21.
  int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
  int x1 = static_cast<int>(std::ceil(c.right())), y1 = static_cast<int>(std::ceil(c.bottom()));
  SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  SDL_RenderSetClipRect(renderer_, &rect);
}

}  // namespace px
