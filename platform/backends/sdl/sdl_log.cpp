/*
 * Sets SDL's thresholds first, then installs a sink that passes messages on under their mapped
 * category.
 */
#include "platform/backends/sdl/sdl_log.h"

#include <SDL_log.h>

namespace px {

namespace {

// A category not listed here keeps SDL's own threshold instead of `lowest`.
constexpr LogCategory kCategories[] = {LogCategory::app, LogCategory::scenes, LogCategory::network,
                                       LogCategory::storage};

// The app's categories follow SDL's own, from its first custom one.
int sdl_category(LogCategory category) {
  return SDL_LOG_CATEGORY_CUSTOM + static_cast<int>(category);
}

}  // namespace

void log_through_sdl(LogPriority lowest) {
  // The plain cast relies on LogPriority having the same numbers as SDL_LogPriority.
  const auto priority = static_cast<SDL_LogPriority>(lowest);
  SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, priority);
  for (LogCategory category : kCategories) SDL_LogSetPriority(sdl_category(category), priority);
  set_log_sink([](LogCategory category, LogPriority level, const std::string& message) {
    // The "%s" keeps percent signs in a message from being read as a format.
    SDL_LogMessage(sdl_category(category), static_cast<SDL_LogPriority>(level), "%s",
                   message.c_str());
  });
}

}  // namespace px
