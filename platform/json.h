#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace px {

struct JsonLimits {
  size_t max_bytes = 8u << 20;
  int max_depth = 32;
};

// Parses outside text; nullopt for anything that is not JSON or exceeds the bounds.
std::optional<nlohmann::json> parse_json(std::string_view text, JsonLimits limits = {});

}  // namespace px
