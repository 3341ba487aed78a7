#include "platform/backends/web/web_backend.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/backends/sdl/content_fit.h"
#include "platform/backends/sdl/fast_png.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/mixer_audio.h"
#include "platform/backends/sdl/recording_audio.h"
#include "platform/backends/sdl/sdl_canvas.h"
#include "platform/backends/sdl/sdl_libraries.h"
#include "platform/backends/sdl/sdl_metrics.h"
#include "platform/backends/sdl/sdl_touch_input.h"
#include "platform/backends/web/resources_on_demand.h"
#include "platform/backends/web/web_storage.h"
#include "platform/on_demand_audio.h"

// The script's side is in pondrix_web.js.
EM_JS(void, open_in_new_tab, (const char* url), { Module.pxWeb.openInNewTab(UTF8ToString(url)); });
EM_JS(char*, language_of_browser, (), { return stringToNewUTF8(Module.pxWeb.language()); });
EM_JS(void, resume_audio_on_first_gesture, (), { Module.pxWeb.resumeAudioOnFirstGesture(); });
// The page's loading panel goes with the first frame drawn; the start-up benchmark takes
// the time from navigation to it.
EM_JS(void, mark_first_frame, (), {
  performance.mark('pondrix-first-frame');
  if (Module.onFirstFrame) Module.onFirstFrame();
});

namespace px {

namespace {

constexpr int kRecentFrames = 30;

int64_t frame_time(int64_t k) {
  return k * 1000 / kFramesPerSecond;
}

}  // namespace

std::string browser_language() {
  char* tag = language_of_browser();
  std::string language(tag);
  free(tag);
  return language;
}

struct WebBackend::Impl {
  Impl();
  ~Impl();
  void pump_events(Platform& platform);
  void draw(Platform& platform);
  std::optional<std::string> shot_png(Platform& platform);
  static void tick(void* self);

  SdlLibraries libraries;
  FontLibrary fonts;
  SdlMetrics metrics{fonts};
  // Opened after the first frame (it takes 0.15 s here; no sound is heard before the
  // first touch anyway); the sounds wait in on_demand_audio until then.
  std::unique_ptr<MixerAudio> mixer;
  // What comes after the first frame is fetched when first needed (resources_on_demand.h).
  OnDemandMetrics on_demand_metrics{metrics};
  OnDemandAudio on_demand_audio{[](const std::string& file) {
    Size unused;
    return resource_on_its_way(file, unused, false);
  }};
  RecordingAudio audio{on_demand_audio};  // what the app asked for, recorded for the driver
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlCanvas> canvas;
  SdlTouchInput touches;
  std::string error;
  Platform* platform = nullptr;
  uint64_t start = 0;
  int64_t next_frame = 0;
  double frame_ms[kRecentFrames] = {};
  int frames = 0;
  int64_t shown = 0;          // pictures put on screen
  bool draw_pending = false;  // the last frame's picture waits for its writes to be kept
  std::function<void()> on_undone;
};

WebBackend::Impl::Impl() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The page's own handlers see keys (browser shortcuts keep working).
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return;
  }
  // Resizable: SDL keeps the canvas at the size the page's style gives it (the
  // viewport), in device pixels with ALLOW_HIGHDPI.
  window =
      SDL_CreateWindow("Pondrix", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kContentWidth,
                       kContentHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = SDL_GetError();
    return;
  }
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    error = SDL_GetError();
    return;
  }
  canvas = std::make_unique<SdlCanvas>(renderer, fonts);
  resume_audio_on_first_gesture();
}

WebBackend::Impl::~Impl() {
  if (canvas) canvas->drop_textures();
  canvas.reset();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WebBackend::Impl::pump_events(Platform& p) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
      canvas->drop_textures();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (auto touch = touches.translate(e, w, h)) p.queue_touch(*touch);
  }
}

void WebBackend::Impl::draw(Platform& p) {
  // The content area keeps its proportions on a canvas of any shape.
  begin_fitted_frame(renderer);
  canvas->begin_frame();
  p.render(*canvas);
  SDL_RenderPresent(renderer);
  end_fitted_frame(renderer);
  canvas->end_frame();
  if (shown++ == 0) {
    mark_first_frame();
    fetch_resources_in_background();
  }
}

// Drawn into a texture of the content area's size, read back and encoded in the file
// system of the page (the PNG writer writes files), then read into memory.
std::optional<std::string> WebBackend::Impl::shot_png(Platform& p) {
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, kContentWidth, kContentHeight);
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, kContentWidth, kContentHeight, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
  bool read = false;
  if (target && pixels && SDL_SetRenderTarget(renderer, target) == 0) {
    SDL_RenderSetScale(renderer, 1, 1);
    canvas->begin_frame();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    p.render(*canvas);
    read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                pixels->pitch) == 0;
    canvas->end_frame();
    SDL_SetRenderTarget(renderer, nullptr);
  }
  constexpr const char* kShotFile = "/tmp/pondrix-shot.png";
  std::optional<std::string> png;
  if (read && write_fast_png(pixels, kShotFile)) {
    std::ifstream in(kShotFile, std::ios::binary);
    png.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(kShotFile);
  }
  if (pixels) SDL_FreeSurface(pixels);
  if (target) SDL_DestroyTexture(target);
  return png;
}

// The browser calls this for every display refresh; a frame is run when one is due.
// What a frame shows may acknowledge a write (a like thanked for, a package listed as
// installed), so a frame that changed the documents folder is drawn only once the
// browser's storage holds the change: closing the tab then loses nothing that was seen.
// Meanwhile no further frame runs. A change the storage did not keep is undone, and the
// app hears of it before the next frame. Once another tab has the documents, no frame
// runs here at all.
void WebBackend::Impl::tick(void* self) {
  auto& impl = *static_cast<Impl*>(self);
  Platform& p = *impl.platform;
  if (persistent_folder_handed_over()) return;
  impl.pump_events(p);
  if (impl.draw_pending) {
    if (persistent_folder_busy()) return sync_persistent_folder();
    impl.draw_pending = false;
    if (persistent_folder_take_undone() && impl.on_undone) impl.on_undone();
    impl.draw(p);
  }
  if (!impl.mixer && impl.shown > 0) {
    impl.mixer = std::make_unique<MixerAudio>();
    impl.on_demand_audio.attach_device(*impl.mixer);
  }
  const auto now = static_cast<int64_t>(SDL_GetTicks64() - impl.start);
  if (now < frame_time(impl.next_frame)) return;
  const double began = emscripten_get_now();
  impl.on_demand_audio.pump();
  if (impl.mixer) impl.mixer->pump(now);  // sounds played while decoding start now, fades go on
  p.frame(now, nullptr);
  // What an archive being unpacked has written is kept with the end of its install, in
  // the write that holds its mark too: a tab closed meanwhile keeps none of it.
  if (persistent_folder_busy() && p.zip().in_flight() == 0) {
    sync_persistent_folder();
    impl.draw_pending = true;
  } else {
    impl.draw(p);
  }
  impl.frame_ms[impl.frames++ % kRecentFrames] = emscripten_get_now() - began;
  // A late frame is not caught up: the next one is the next due after now.
  while (frame_time(impl.next_frame) <= now) impl.next_frame++;
}

WebBackend::WebBackend() : WebBackend(std::make_unique<Impl>()) {}

WebBackend::WebBackend(std::unique_ptr<Impl> impl)
    : Backend(impl->on_demand_metrics, impl->audio), impl_(std::move(impl)) {
  impl_->audio.keep_at_most(1000);
  if (!impl_->canvas) cannot_draw(impl_->error);
}

WebBackend::~WebBackend() = default;

void WebBackend::attach(Platform& platform) {
  impl_->audio.set_clock(platform.clock());
  platform.native().open_url_handler = [](const std::string& url) { open_in_new_tab(url.c_str()); };
  platform.files().arrival = [](const std::string& file, bool now) {
    Size unused;
    return resource_on_its_way(file, unused, now);
  };
  platform.device().platform_name = "Web";
  platform.device().language = browser_language();
}

void WebBackend::run(Platform& platform) {
  impl_->platform = &platform;
  impl_->start = SDL_GetTicks64();
  emscripten_set_main_loop_arg(&Impl::tick, impl_.get(), 0, 0);
}

std::vector<AudioEventRecord> WebBackend::take_audio_events() {
  return impl_->audio.take_events();
}

std::optional<std::string> WebBackend::shot_png(Platform& platform) {
  if (!impl_->canvas) return std::nullopt;
  return impl_->shot_png(platform);
}

void WebBackend::on_changes_undone(std::function<void()> handler) {
  impl_->on_undone = std::move(handler);
}

int64_t WebBackend::frames_shown() const {
  return impl_->shown;
}

double WebBackend::mean_frame_ms() const {
  const int n = std::min(impl_->frames, kRecentFrames);
  if (n == 0) return 0;
  double sum = 0;
  for (int i = 0; i < n; i++) sum += impl_->frame_ms[i];
  return sum / n;
}

}  // namespace px
