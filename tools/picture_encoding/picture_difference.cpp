/*
 * Measures how far one picture strays from another of the same size, both by per-pixel change and
 * by likeness over a white backdrop. One pass over the pixels gathers the largest and mean change
 * and the squared error that becomes the PSNR. A second stage turns both pictures into lightness
 * planes and averages a structural similarity over overlapping windows. The size check has to come
 * first, because the later steps index both pictures with the first one's width and height.
 */
#include "tools/picture_encoding/picture_difference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "tools/picture_encoding/error_bound.h"

namespace resgen {

namespace {

constexpr double kNoChangePsnr = 99;
constexpr int kWindow = 8;
// Half a window, so neighbouring windows overlap: a width of 16 gives windows at x = 0, 4 and 8.
constexpr int kWindowStep = 4;

const std::uint8_t* pixel(const RgbaImage& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// True when the pixel draws the same as its neighbours. Positions outside the picture are skipped,
// so a corner is judged by three neighbours.
bool matches_neighbours(const RgbaImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx, yy = y + dy;
      if (xx < 0 || yy < 0 || xx >= image.width || yy >= image.height) continue;
      if (drawn_difference(pixel(image, x, y), pixel(image, xx, yy)) != 0) return false;
    }
  }
  return true;
}

// Blends one straight-alpha channel onto white without rounding: value 0 at alpha 128 gives 127.
double over_white(const std::uint8_t* p, int c) {
  return (p[c] * p[3] + 255.0 * (255 - p[3])) / 255.0;
}

std::vector<double> lightness_over_white(const RgbaImage& image) {
  std::vector<double> out(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = pixel(image, x, y);
      out[static_cast<std::size_t>(y) * image.width + x] =
          0.299 * over_white(p, 0) + 0.587 * over_white(p, 1) + 0.114 * over_white(p, 2);
    }
  }
  return out;
}

double window_ssim(const std::vector<double>& a, const std::vector<double>& b, int width, int x0,
                   int y0) {
  // These constants keep the quotient defined when means and variances are zero; identical windows
  // give exactly 1.
  constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = y0; y < y0 + kWindow; ++y) {
    for (int x = x0; x < x0 + kWindow; ++x) {
      const double u = a[static_cast<std::size_t>(y) * width + x];
      const double v = b[static_cast<std::size_t>(y) * width + x];
      sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
  }
  const double n = kWindow * kWindow;
  const double ma = sa / n, mb = sb / n;
  // Variance and covariance come from the running sums, as the mean of products minus the product
  // of means.
  const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
  return ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
}

double mean_ssim(const RgbaImage& before, const RgbaImage& after) {
  // With no room for one window the result is 1, which also avoids dividing by zero windows below.
  if (before.width < kWindow || before.height < kWindow) return 1;
  const auto a = lightness_over_white(before), b = lightness_over_white(after);
  double sum = 0;
  int windows = 0;
  for (int y = 0; y + kWindow <= before.height; y += kWindowStep) {
    for (int x = 0; x + kWindow <= before.width; x += kWindowStep) {
      sum += window_ssim(a, b, before.width, x, y);
      ++windows;
    }
  }
  return sum / windows;
}

}  // namespace

PictureDifference compare_as_drawn(const RgbaImage& before, const RgbaImage& after) {
  if (before.width != after.width || before.height != after.height) {
    throw std::invalid_argument("pictures of different sizes");
  }
  PictureDifference d;
  double sum = 0, squares = 0;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const std::uint8_t* p = pixel(before, x, y);
      const std::uint8_t* q = pixel(after, x, y);
      const int change = drawn_difference(p, q);
      d.largest = std::max(d.largest, change);
      // The cheap comparison goes first, so neighbours are examined only where the result could
      // rise. Flatness is judged on the picture before the change.
      if (change > d.largest_flat && matches_neighbours(before, x, y)) d.largest_flat = change;
      sum += change;
      for (int c = 0; c < 3; ++c) {
        const double e = over_white(p, c) - over_white(q, c);
        squares += e * e;
      }
    }
  }
  const double pixels = static_cast<double>(before.width) * before.height;
  d.mean = pixels > 0 ? sum / pixels : 0;
  const double mse = pixels > 0 ? squares / (pixels * 3) : 0;
  // A zero error would divide by zero, so it takes the cap directly. A mean squared error of 1
  // gives about 48.1 dB.
  d.psnr = mse > 0 ? std::min(kNoChangePsnr, 10 * std::log10(255.0 * 255.0 / mse)) : kNoChangePsnr;
  d.ssim = mean_ssim(before, after);
  return d;
}

}  // namespace resgen
