/*
 * Hands each message to one process-wide sink, or to standard error while none is set. Replacing
 * the sink affects the next message logged, and no lock guards the exchange.
 */
#include "platform/log.h"

#include <iostream>
#include <utility>

namespace px {

namespace {

LogSink& current_sink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void set_log_sink(LogSink sink) {
  current_sink() = std::move(sink);
}

void log(LogCategory category, LogPriority priority, const std::string& message) {
  // An empty std::function tests false, so setting an empty sink brings back the standard error
  // output.
  if (const LogSink& sink = current_sink()) {
    sink(category, priority, message);
  } else if (priority >= LogPriority::info) {
    std::cerr << message << '\n';
  }
}

std::optional<LogPriority> log_priority_named(std::string_view name) {
  static constexpr std::pair<std::string_view, LogPriority> kNames[] = {
      {"verbose", LogPriority::verbose}, {"debug", LogPriority::debug},
      {"info", LogPriority::info},       {"warn", LogPriority::warn},
      {"error", LogPriority::error},     {"critical", LogPriority::critical},
  };
  for (const auto& [word, priority] : kNames)
    if (word == name) return priority;
  return std::nullopt;
}

}  // namespace px
