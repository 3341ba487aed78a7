/*
 * Counts guards so that SDL_image starts with the first and stops with the last.
 */
#include "platform/backends/sdl/sdl_libraries.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace px {

namespace {
int holders = 0;
}

SdlLibraries::SdlLibraries() {
  if (holders++ == 0) IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  // SDL_ttf counts its own initialisations.
  text_ready_ = TTF_Init() == 0;
}

SdlLibraries::~SdlLibraries() {
  // A failed TTF_Init must not be matched by a TTF_Quit.
  if (text_ready_) TTF_Quit();
  if (--holders == 0) IMG_Quit();
}

}  // namespace px
