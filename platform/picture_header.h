#pragma once
// The kind and pixel size of a PNG or JPEG read from its first bytes, without decoding
// it, and the bounds a picture must keep before anything decodes it. The app sizes
// nodes and refuses pictures by it; the authoring tool checks every picture by it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace px {

enum class PictureKind { png, jpeg };

struct PictureHeader {
  PictureKind kind;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The largest real picture is a truth page drawn 768x5000, which an author may give at
// double resolution (1536x10000); four times the pixels of a 768x5000 one leave room
// for any picture an author makes, while a decoded picture stays within 64 MiB. A side
// may be long as long as the pixels keep that budget; the canvas draws what is larger
// than the GPU's largest texture in tiles.
inline constexpr uint32_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = 16u << 20;

// Nothing when the bytes are neither a PNG nor a JPEG whose frame header states a
// size of at least 1x1. Only a prefix of the bytes is read: a PNG's first 24, a JPEG's
// segments up to its frame header.
std::optional<PictureHeader> read_picture_header(std::string_view bytes);

// Whether a picture of this size may be decoded at all.
bool within_picture_bounds(const PictureHeader& header);

// Whether a JPEG's scan data runs to its end-of-image marker. Decoders fill a JPEG that
// was cut short with grey and report success, so only this tells a cut one.
bool jpeg_data_complete(std::string_view bytes);

const char* picture_kind_name(PictureKind kind);  // "PNG" or "JPEG"

}  // namespace px
