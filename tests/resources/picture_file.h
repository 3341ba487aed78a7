/*
 * Finds the app's resource files for the tests and reads them. Both read_picture overloads end in
 * the same SDL_image decode, which keeps just the size and frees the surface; a failed step comes
 * back as an empty optional, to be checked before the size is used.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace resource_tests {

inline const std::filesystem::path kResources = PONDRIX_RESOURCES_DIR;
inline const std::filesystem::path kDemoPackages = PONDRIX_DEMO_PACKAGES_DIR;

// The built-in questions' folders below "Free Ch Img/", in chapter-index order.
inline constexpr const char* kBuiltinFolders[] = {"Zebra",    "Lion",     "Snake",      "turtle",
                                                  "Rabbit",   "kangaroo", "Rhinoceros", "camel",
                                                  "elephant", "giraffe",  "hedgehogs"};

struct PictureInfo {
  int width = 0;
  int height = 0;
};

// Decodes the picture with SDL2_image, as the app's window backend does.
inline std::optional<PictureInfo> read_picture(SDL_RWops* source) {
  // The 1 hands the source over: SDL_image closes it even when decoding fails, so a caller must
  // not close it again.
  SDL_Surface* surface = IMG_Load_RW(source, 1);
  if (surface == nullptr) return std::nullopt;
  PictureInfo info{surface->w, surface->h};
  SDL_FreeSurface(surface);
  return info;
}

inline std::optional<PictureInfo> read_picture(const std::filesystem::path& file) {
  SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
  if (source == nullptr) return std::nullopt;
  return read_picture(source);
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace resource_tests
