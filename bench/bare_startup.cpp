// The floor of start-up: the least any program must do to show the intro's first
// screen. It starts SDL, loads the twelve wall pictures and the Continue button, draws
// one frame over a white background and presents it, then stamps the moment as the
// app does (PONDRIX_FIRST_FRAME_STAMP, see first_frame_stamp.h). Headless it draws on
// the software renderer into a surface, as the headless app does; with --window it
// opens the app's window (same size, flags, scaling and renderer) and the audio
// device, as the app must before its first frame. The frame is written to OUT.bmp
// after the stamp, so that bench/startup_vs_bare.sh can check that the work was done.
// With --music it also loads the music track whole before drawing, as the app did
// before it decoded the music on a thread of its own.
//
//   bare_startup RESOURCES OUT.bmp [--window] [--music]

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/backends/sdl/first_frame_stamp.h"

namespace {

constexpr int kWidth = 768;  // the content area
constexpr int kHeight = 1024;
constexpr int kWindowWidth = 576;  // the app's window by default
constexpr int kWindowHeight = 768;
constexpr int kArtworkHeight = 256;
constexpr std::array<int, 3> kColumnLeft = {0, 270, 539};
constexpr std::array<int, 4> kRowCentre = {125, 390, 655, 920};
constexpr std::array<int, 12> kDrawingOrder = {11, 9, 8, 7, 6, 5, 4, 12, 2, 3, 1, 10};

SDL_Rect wall_rect(int artwork) {
  const int w = artwork == 1 || artwork == 4 ? 261 : 260;
  if (artwork == 12) return {797 - w, 1048 - kArtworkHeight, w, kArtworkHeight};
  if (artwork == 3) return {799 - w, 125 - kArtworkHeight / 2, w, kArtworkHeight};
  const auto column = static_cast<size_t>((artwork - 1) % 3);
  const auto row = static_cast<size_t>((artwork - 1) / 3);
  return {kColumnLeft[column], kRowCentre[row] - kArtworkHeight / 2, w, kArtworkHeight};
}

bool draw_picture(SDL_Renderer* renderer, const std::string& file, const SDL_Rect& where) {
  SDL_Texture* texture = IMG_LoadTexture(renderer, file.c_str());
  if (!texture) {
    std::fprintf(stderr, "bare_startup: %s: %s\n", file.c_str(), IMG_GetError());
    return false;
  }
  SDL_RenderCopy(renderer, texture, nullptr, &where);
  SDL_DestroyTexture(texture);
  return true;
}

bool draw_first_screen(SDL_Renderer* renderer, const std::string& resources) {
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderClear(renderer);
  for (int artwork : kDrawingOrder) {
    const std::string file = resources + "/splace_scrren_img/" + std::to_string(artwork) + ".png";
    if (!draw_picture(renderer, file, wall_rect(artwork))) return false;
  }
  const SDL_Rect button{234, 874, 310, 85};
  if (!draw_picture(renderer, resources + "/conti_but.png", button)) return false;
  return true;
}

bool open_audio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    std::fprintf(stderr, "bare_startup: audio: %s\n", Mix_GetError());
    return false;
  }
  return true;
}

Mix_Chunk* load_music(const std::string& resources) {
  const std::string file = resources + "/music/BG_Music.mp3";
  Mix_Chunk* music = Mix_LoadWAV(file.c_str());
  if (!music) std::fprintf(stderr, "bare_startup: %s: %s\n", file.c_str(), Mix_GetError());
  return music;
}

struct Options {
  std::string resources, out;
  bool window = false, music = false;
};

bool parse(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  options.resources = argv[1];
  options.out = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--window") {
      options.window = true;
    } else if (flag == "--music") {
      options.music = true;
    } else {
      return false;
    }
  }
  return true;
}

// Headless: the software renderer into a surface of the content area's size.
bool first_frame_headless(const Options& options) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  const bool drawn = renderer && draw_first_screen(renderer, options.resources);
  if (drawn) {
    SDL_RenderFlush(renderer);
    px::stamp_first_frame();
  }
  const bool written = drawn && SDL_SaveBMP(surface, options.out.c_str()) == 0;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  return written;
}

// In a window: the app's window, renderer and scaling of the content area.
bool first_frame_window(const Options& options) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  SDL_Window* window =
      SDL_CreateWindow("bare_startup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                       kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  bool drawn = false;
  if (renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_RenderSetScale(renderer, static_cast<float>(w) / kWidth, static_cast<float>(h) / kHeight);
    drawn = draw_first_screen(renderer, options.resources);
  }
  if (drawn) {
    SDL_RenderPresent(renderer);
    px::stamp_first_frame();
  }
  // After the stamp: the same frame again, read back (which presenting leaves undefined).
  bool written = false;
  int w = 0, h = 0;
  if (drawn && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 &&
      draw_first_screen(renderer, options.resources)) {
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    written = shown &&
              SDL_RenderReadPixels(renderer, nullptr, shown->format->format, shown->pixels,
                                   shown->pitch) == 0 &&
              SDL_SaveBMP(shown, options.out.c_str()) == 0;
    if (shown) SDL_FreeSurface(shown);
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: bare_startup RESOURCES OUT.bmp [--window] [--music]\n");
    return 2;
  }
  if (SDL_Init(0) != 0) return 1;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  const bool audio = (options.window || options.music) && open_audio();
  Mix_Chunk* music = nullptr;
  if (options.music && !(music = load_music(options.resources))) return 1;

  const bool ok = options.window ? first_frame_window(options) : first_frame_headless(options);

  if (music) Mix_FreeChunk(music);
  if (audio) Mix_CloseAudio();
  IMG_Quit();
  SDL_Quit();
  return ok ? 0 : 1;
}
