#pragma once

#include "tools/picture_encoding/quantize.h"

namespace resgen {

// How much a picture changed, as a screen shows it (each pixel over a black and over a white
// backdrop, the larger change counted), in steps of one 8-bit channel.
struct PictureDifference {
  int largest = 0;       // the largest change of any pixel
  int largest_flat = 0;  // the largest change of a pixel whose neighbours all match it
  double mean = 0;       // the mean of every pixel's largest change
  double psnr = 0;       // peak signal to noise over white, in dB; 99 for no change
  double ssim = 1;       // mean structural similarity of the lightness over white, 8x8 windows
};

// Both pictures have the same size.
PictureDifference compare_as_drawn(const RgbaImage& before, const RgbaImage& after);

}  // namespace resgen
