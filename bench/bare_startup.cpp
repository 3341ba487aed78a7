// The floor of start-up: the least any program must do to show the intro's first
// screen. It starts SDL, loads the twelve wall pictures and the Continue button, loads
// the music track whole, draws one frame over a white background on the software
// renderer and writes it out as a PNG, as the headless app's `shot` does. Timed as a
// whole process beside the app by bench/startup_vs_bare.sh.
//
//   bare_startup RESOURCES OUT.png [--no-music]

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;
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
  SDL_RenderFlush(renderer);
  return true;
}

Mix_Chunk* load_music(const std::string& resources) {
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::fprintf(stderr, "bare_startup: audio: %s\n", Mix_GetError());
    return nullptr;
  }
  const std::string file = resources + "/music/BG_Music.mp3";
  Mix_Chunk* music = Mix_LoadWAV(file.c_str());
  if (!music) std::fprintf(stderr, "bare_startup: %s: %s\n", file.c_str(), Mix_GetError());
  return music;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_startup RESOURCES OUT.png [--no-music]\n");
    return 2;
  }
  const std::string resources = argv[1];
  const bool with_music = !(argc > 3 && std::string(argv[3]) == "--no-music");
  if (SDL_Init(with_music ? SDL_INIT_AUDIO : 0) != 0) return 1;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Mix_Chunk* music = nullptr;
  if (with_music && !(music = load_music(resources))) return 1;

  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  const bool drawn = renderer && draw_first_screen(renderer, resources);
  const bool written = drawn && IMG_SavePNG(surface, argv[2]) == 0;

  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (music) {
    Mix_FreeChunk(music);
    Mix_CloseAudio();
  }
  IMG_Quit();
  SDL_Quit();
  return written ? 0 : 1;
}
