#pragma once
// The pictures an author's folder holds, with the kind and size the app draws them
// at, and the check that a file is such a picture.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture_header.h"

namespace pondrix::content {

using px::PictureKind;

inline constexpr size_t kMaxPictureBytes = 32u << 20;

struct PictureRule {
  std::string file;
  PictureKind kind;
  unsigned width;  // exact size; 0 and 0 for "any size up to max_width by max_height"
  unsigned height;
  unsigned max_width = 0;
  unsigned max_height = 0;
};

PictureRule list_picture_rule();                        // list.png
std::vector<PictureRule> required_question_pictures();  // every question has these
PictureRule pondrix_small_rule(int k);                  // pondrix<k>_small.png
PictureRule pondrix_large_rule(int k);                  // pondrix<k>_large.jpg

inline constexpr int kPondrixesPerQuestion = 6;

// Why the bytes are not the picture the rule asks for, or nullopt. The kind and size
// come from the header; then the picture is decoded whole, as the app decodes it, so
// that no picture the app cannot show is published.
std::optional<std::string> picture_problem(std::string_view bytes, const PictureRule& rule);

}  // namespace pondrix::content
