#pragma once
// The app's log: a category and a priority on every message, so that a device's log
// reader (where SDL_Log writes on Android and iOS) can filter it. The backends route it
// to SDL_Log; without one, info and above go to standard error.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace px {

// The same order and numbers as SDL_LogPriority.
enum class LogPriority { verbose = 1, debug, info, warn, error, critical };
enum class LogCategory { app, scenes, network, storage };

using LogSink = std::function<void(LogCategory, LogPriority, const std::string&)>;

void set_log_sink(LogSink sink);
void log(LogCategory category, LogPriority priority, const std::string& message);

// "verbose", "debug", "info", "warn", "error" or "critical"; nothing for any other word.
std::optional<LogPriority> log_priority_named(std::string_view name);

}  // namespace px
