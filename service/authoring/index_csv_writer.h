#pragma once
// Writes a package's index CSV as the app reads it: one line per question,
// N|name|picture|caption|type|active, a comma written as "000". The format has no
// quoting, so a caption it cannot carry is refused beforehand, never mangled.

#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content {

inline constexpr size_t kMaxCaptionBytes = 500;

// Every reason the caption cannot go into the index CSV; empty when it can.
std::vector<std::string> caption_problems(std::string_view caption);

// The chapter-index picture of question N: "<name>_index<N>.png".
std::string index_picture_name(std::string_view package, int question);

// captions[i] is question i + 1; each must have passed caption_problems.
std::string write_index_csv(std::string_view package, const std::vector<std::string>& captions);

}  // namespace pondrix::content
