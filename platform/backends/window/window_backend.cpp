#include "platform/backends/window/window_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/backends/sdl/content_fit.h"
#include "platform/backends/sdl/first_frame_stamp.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/mixer_audio.h"
#include "platform/backends/sdl/preferred_locale.h"
#include "platform/backends/sdl/sdl_canvas.h"
#include "platform/backends/sdl/sdl_libraries.h"
#include "platform/backends/sdl/sdl_metrics.h"
#include "platform/backends/sdl/sdl_touch_input.h"
#include "platform/frame_times.h"

namespace px {

namespace {

// Milliseconds from the start of run() at which frame k is due. Multiplying before dividing keeps
// rounding from adding up: at 30 fps frames 1, 2 and 3 are due at 33, 66 and 100.
int64_t frame_time(int64_t k) {
  return k * 1000 / kFramesPerSecond;
}

// The keys that stand for a touch of the shown screen (see key_commands.h).
std::optional<KeyCommand> key_command(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return KeyCommand::swipe_left;
    case SDLK_RIGHT:
      return KeyCommand::swipe_right;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
      return KeyCommand::back;
    case SDLK_HOME:
      return KeyCommand::home;
    case SDLK_m:
      return KeyCommand::sound;
    default:
      return std::nullopt;
  }
}

int64_t wall_clock_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// F11 switches between the window and the whole screen, at the desktop's resolution.
void toggle_full_screen(SDL_Window* window) {
  // The state before the switch, so the log line below names the opposite one.
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "window: %s", full ? "in a window" : "full screen");
}

}  // namespace

struct WindowBackend::Impl {
  explicit Impl(const WindowOptions& options);
  ~Impl();
  // False once the window is closed.
  bool pump_events(Platform& platform);
  void draw_frame(Platform& platform, int64_t now_ms);

  SdlLibraries libraries;
  FontLibrary fonts;
  SdlMetrics metrics{fonts};
  MixerAudio audio;
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlCanvas> canvas;
  SdlTouchInput touches;
  std::optional<FrameTimes> frame_times;  // with PONDRIX_FRAME_TIMES
  std::string error;
};

WindowBackend::Impl::Impl(const WindowOptions& options) {
  // Pictures and text are scaled with the window; smooth scaling reads better.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // Copied at once, because a later SDL call may overwrite the message.
    error = SDL_GetError();
    return;
  }
  video = true;
  window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            std::max(1, options.width), std::max(1, options.height),
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = SDL_GetError();
    return;
  }
  // No vsync is requested; run() does the pacing.
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    error = SDL_GetError();
    return;
  }
  canvas = std::make_unique<SdlCanvas>(renderer, fonts);
}

WindowBackend::Impl::~Impl() {
  // Textures belong to the renderer and must go before it, and the renderer before its window.
  // This body runs before the members are destroyed, so the fonts are still there when the canvas
  // goes.
  if (canvas) canvas->drop_textures();
  canvas.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowBackend::Impl::pump_events(Platform& platform) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) return false;
    // A held key repeats; a reader presses again to swipe again.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      // F11 has no entry in key_command, so nothing is queued for it.
      if (e.key.keysym.sym == SDLK_F11) toggle_full_screen(window);
      if (auto command = key_command(e.key.keysym.sym)) platform.queue_key(*command);
    }
    // After a reset the textures' contents, or the textures themselves, are lost and must not be
    // drawn again.
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
      canvas->drop_textures();
    // Read for each event, so a touch that follows a resize in the same batch is converted with
    // the current size.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (auto touch = touches.translate(e, w, h)) platform.queue_touch(*touch);
  }
  return true;
}

void WindowBackend::Impl::draw_frame(Platform& platform, int64_t now_ms) {
  // The content area keeps its proportions in a window of any shape.
  begin_fitted_frame(renderer);
  canvas->begin_frame();
  platform.frame(now_ms, canvas.get());
  SDL_RenderPresent(renderer);
  end_fitted_frame(renderer);
  stamp_first_frame();
  canvas->end_frame();
}

void WindowBackend::set_icon(const std::string& file) {
  if (!impl_->window) return;
  if (SDL_Surface* icon = IMG_Load(file.c_str())) {
    SDL_SetWindowIcon(impl_->window, icon);
    // SDL keeps its own copy of the icon.
    SDL_FreeSurface(icon);
  }
}

WindowBackend::WindowBackend(WindowOptions options)
    : WindowBackend(std::make_unique<Impl>(options)) {}

WindowBackend::WindowBackend(std::unique_ptr<Impl> impl)
    : Backend(impl->metrics, impl->audio), impl_(std::move(impl)) {
  if (!impl_->canvas) cannot_draw(impl_->error);
}

WindowBackend::~WindowBackend() = default;

void WindowBackend::attach(Platform& platform) {
  platform.native().open_url_handler = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) SDL_Log("cannot open %s: %s", url.c_str(), SDL_GetError());
  };
  // The window runs on a real desktop: its language is the user's. The headless backend
  // keeps the fixed one, so that its runs repeat.
  if (auto locale = preferred_locale()) platform.device().language = locale->language;
}

int WindowBackend::run(Platform& platform, int64_t max_ms) {
  if (!ok()) return 1;
  const std::string times_file = frame_times_file();
  if (!times_file.empty()) impl_->frame_times.emplace();
  const int status = run_frames(platform, max_ms);
  if (impl_->frame_times && !impl_->frame_times->write(times_file))
    SDL_Log("cannot write the frame times to %s", times_file.c_str());
  return status;
}

int WindowBackend::run_frames(Platform& platform, int64_t max_ms) {
  const uint64_t start = SDL_GetTicks64();
  int64_t next_frame = 0;
  while (impl_->pump_events(platform)) {
    auto now = static_cast<int64_t>(SDL_GetTicks64() - start);
    if (max_ms > 0 && now >= max_ms) return 0;
    int64_t due = frame_time(next_frame);
    if (now < due) {
      SDL_Delay(static_cast<Uint32>(std::min<int64_t>(due - now, 5)));
      continue;
    }
    const int64_t started_us = wall_clock_us();
    impl_->draw_frame(platform, now);
    impl_->audio.pump(now);  // sounds played while they were decoding start now, fades go on
    if (impl_->frame_times) impl_->frame_times->record({started_us, wall_clock_us() - started_us});
    // A late frame is not caught up: the next one is the next due after now.
    while (frame_time(next_frame) <= now) next_frame++;
  }
  return 0;
}

}  // namespace px
