#pragma once
// The kind and size of a picture, read from its header alone: the authoring tool
// checks every picture before it is published, without decoding it.

#include <optional>
#include <string_view>

namespace pondrix::content {

enum class ImageKind { kPng, kJpeg };

struct ImageInfo {
  ImageKind kind;
  unsigned width = 0;
  unsigned height = 0;
};

// nullopt when the bytes are neither a PNG nor a baseline or progressive JPEG whose
// size can be read.
std::optional<ImageInfo> read_image_header(std::string_view bytes);

const char* image_kind_name(ImageKind kind);

}  // namespace pondrix::content
