#pragma once
// Routes the app's log through SDL_Log: each category of platform/log.h is an SDL
// application category of its own, shown from `lowest` up.

#include "platform/log.h"

namespace px {

void log_through_sdl(LogPriority lowest);

}  // namespace px
