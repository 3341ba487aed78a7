/*
 * Runs a platform on a virtual clock, moved by frames and by advance(), and draws it in software
 * into a surface in memory. Taps and drags queue one touch at a time and run a frame after each,
 * so they move the clock too. Drawing is a separate step: pixel() and the draw call count tell of
 * the last render() or shot(), not of frames run since. Opened addresses pile up until they are
 * taken.
 */
#include "platform/backends/headless/headless_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/backends/sdl/fast_png.h"
#include "platform/backends/sdl/first_frame_stamp.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/sdl_canvas.h"
#include "platform/backends/sdl/sdl_libraries.h"
#include "platform/backends/sdl/sdl_metrics.h"

namespace px {

namespace {

constexpr int kWidth = static_cast<int>(kContentWidth);
constexpr int kHeight = static_cast<int>(kContentHeight);
constexpr int64_t kTouchId = 1;

// Multiplies before dividing, so rounding down never adds up: frames 1, 2 and 3 fall at 33, 66 and
// 100 ms.
int64_t frame_time(int64_t k) {
  return k * 1000 / kFramesPerSecond;
}

// SDL_image's encoder, slower by far, stays reachable for the benchmark that compares
// the two on the same read: PONDRIX_SHOT_ENCODER=sdl_image.
bool shots_by_sdl_image() {
  // The environment is read once, at the first shot; a later change of the variable has no effect.
  static const bool chosen = [] {
    const char* encoder = std::getenv("PONDRIX_SHOT_ENCODER");
    return encoder != nullptr && std::string(encoder) == "sdl_image";
  }();
  return chosen;
}

}  // namespace

struct HeadlessBackend::Impl {
  explicit Impl(HeadlessOptions options)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr),
        canvas(renderer, fonts, SdlCanvasOptions{options.max_texture_size}),
        shots(options.shots) {}
  // Textures belong to the renderer and the renderer draws into the surface, so they go in that
  // order, before the members are destroyed.
  ~Impl() {
    canvas.drop_textures();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }

  // Members are built in this order and destroyed in reverse: the metrics and canvas take the
  // fonts, and the renderer is made from the surface.
  SdlLibraries libraries;
  FontLibrary fonts;
  SdlMetrics metrics{fonts};
  RecordingAudio audio;
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  SdlCanvas canvas;
  std::vector<UrlOpenRecord> urls;
  int64_t draw_calls = 0;
  PngPacking shots;
};

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : HeadlessBackend(std::make_unique<Impl>(options)) {}

// The base class is built before impl_, so the Impl arrives ready-made for its references; they
// hold after the move because the Impl itself stays in place on the heap.
HeadlessBackend::HeadlessBackend(std::unique_ptr<Impl> impl)
    : Backend(impl->metrics, impl->audio), impl_(std::move(impl)) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::attach(Platform& platform) {
  impl_->audio.set_clock(platform.clock());
  // The handler keeps this backend and the platform by reference, so both must outlive its last
  // call.
  platform.native().open_url_handler = [this, &platform](const std::string& url) {
    impl_->urls.push_back({platform.now_ms(), url});
  };
}

void HeadlessBackend::run_frame(Platform& platform) {
  last_frame_ms_ = frame_time(frame_++);
  clock_.advance_to(last_frame_ms_);
  platform.frame(last_frame_ms_, nullptr);
}

void HeadlessBackend::advance(Platform& platform, int64_t ms) {
  // A negative `ms` counts as 0, which still runs a frame already due: advance(0) on a new backend
  // runs frame 0.
  int64_t target = clock_.now_ms() + std::max<int64_t>(0, ms);
  while (frame_time(frame_) <= target) run_frame(platform);
  clock_.advance_to(target);
}

bool HeadlessBackend::settle(Platform& platform, int64_t real_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
  while (platform.busy()) {
    // Checked only while busy, so work that ends past the deadline still gives true.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (platform.scenes().sliding() || platform.scenes().pending_name()) {
      run_frame(platform);
    } else {
      // Only outside work is under way: let it progress (a delivery of the background
      // work ends the wait at once), then deliver what is ready on a frame at the same
      // time.
      platform.work().wait_for_delivery(std::chrono::milliseconds(1));
      platform.frame(last_frame_ms_, nullptr);
    }
  }
  return true;
}

void HeadlessBackend::tap(Platform& platform, Vec2 at) {
  platform.queue_touch({TouchPhase::began, at, at, kTouchId});
  run_frame(platform);
  platform.queue_touch({TouchPhase::ended, at, at, kTouchId});
  run_frame(platform);
}

void HeadlessBackend::drag(Platform& platform, Vec2 from, Vec2 to, int64_t ms) {
  platform.queue_touch({TouchPhase::began, from, from, kTouchId});
  run_frame(platform);
  int64_t steps = std::max<int64_t>(1, ms * kFramesPerSecond / 1000);
  // At 30 frames a second 200 ms gives 6 moves, the last exactly on `to`; with the touch down and
  // the lift, 8 frames.
  for (int64_t i = 1; i <= steps; i++) {
    float f = static_cast<float>(i) / static_cast<float>(steps);
    Vec2 at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
    platform.queue_touch({TouchPhase::moved, at, from, kTouchId});
    run_frame(platform);
  }
  platform.queue_touch({TouchPhase::ended, to, from, kTouchId});
  run_frame(platform);
}

void HeadlessBackend::render(Platform& platform) {
  if (!impl_->renderer) return;
  impl_->canvas.begin_frame();
  SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  platform.render(impl_->canvas);
  // SDL may hold draw commands back in a batch; the flush puts them into the surface before its
  // pixels are read.
  SDL_RenderFlush(impl_->renderer);
  stamp_first_frame();  // the surface now holds the frame, as a window would show it
  impl_->draw_calls = impl_->canvas.draw_calls();
  impl_->canvas.end_frame();
}

bool HeadlessBackend::shot(Platform& platform, const std::string& file) {
  if (!impl_->renderer) return false;
  render(platform);
  if (shots_by_sdl_image()) return IMG_SavePNG(impl_->surface, file.c_str()) == 0;
  return write_fast_png(impl_->surface, file, impl_->shots);
}

Color HeadlessBackend::pixel(int x, int y) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  // The pitch counts bytes, so the row is found in bytes before it is read as 32-bit pixels.
  auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  Color c;
  SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

int64_t HeadlessBackend::last_draw_calls() const {
  return impl_->draw_calls;
}

std::vector<AudioEventRecord> HeadlessBackend::take_audio_events() {
  return impl_->audio.take_events();
}

std::vector<UrlOpenRecord> HeadlessBackend::take_opened_urls() {
  std::vector<UrlOpenRecord> out;
  // The swap leaves the list empty, so each opening is handed over once.
  out.swap(impl_->urls);
  return out;
}

}  // namespace px
