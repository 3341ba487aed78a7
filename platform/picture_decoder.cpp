/*
 * Turns picture bytes into an SDL surface through a row of checks, each of which can refuse with a
 * reason. The header is read first, then its bounds and a JPEG's ending are tested, and only then
 * does SDL2_image see the bytes. The surface it makes is compared with the header before it is
 * returned.
 */
#include "platform/picture_decoder.h"

#include <SDL_image.h>

#include <optional>

#include "platform/picture_header.h"

namespace px {
namespace {

std::string size_text(uint64_t width, uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Reasons are worded to follow the picture's name, as in "is ..." or "does not decode ...".
DecodedPicture refused(std::string why) {
  return {nullptr, std::move(why)};
}

// Why the header forbids decoding, or nothing.
std::optional<std::string> header_problem(std::string_view bytes, const PictureHeader& header) {
  if (!within_picture_bounds(header)) {
    return "is " + size_text(header.width, header.height) + "; pictures are at most " +
           size_text(kMaxPictureSide, kMaxPictureSide) + " and " +
           std::to_string(kMaxPicturePixels) + " pixels";
  }
  // JPEG decoders commonly fill in missing data and report success, so a cut file has to be caught
  // here.
  if (header.kind == PictureKind::jpeg && !jpeg_data_complete(bytes)) {
    return "is a JPEG cut short: its data does not reach the end-of-image marker";
  }
  return std::nullopt;
}

}  // namespace

DecodedPicture decode_picture(std::string_view bytes) {
  const std::optional<PictureHeader> header = read_picture_header(bytes);
  if (!header) return refused("is not a PNG or JPEG picture with a readable size");
  if (auto why = header_problem(bytes, *header)) return refused(std::move(*why));
  // SDL takes the length as an int, so the cast below must not overflow.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return refused("is too large a file");
  // SDL reads the caller's memory without copying it; decoding ends before this function returns,
  // so `bytes` need not live longer.
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!source) return refused(std::string("cannot be read: ") + SDL_GetError());
  // The type is given, so SDL2_image never tries another of its formats on these bytes.
  const char* type = header->kind == PictureKind::png ? "PNG" : "JPG";
  // The 1 makes SDL2_image close `source`, even on failure, so it must not be closed again here.
  SurfacePtr surface(IMG_LoadTyped_RW(source, 1, type));
  if (!surface) {
    return refused(std::string("does not decode as a ") + picture_kind_name(header->kind) + ": " +
                   IMG_GetError());
  }
  // The bounds were tested on the header's size, so a surface of another size would have escaped
  // them.
  if (static_cast<uint32_t>(surface->w) != header->width ||
      static_cast<uint32_t>(surface->h) != header->height) {
    return refused("decodes to " + size_text(surface->w, surface->h) + ", not the " +
                   size_text(header->width, header->height) + " its header states");
  }
  return {std::move(surface), {}};
}

}  // namespace px
