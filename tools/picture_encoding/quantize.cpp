/*
 * Reduces a picture to a palette by median cut and can turn the result back into plain pixels. The
 * distinct colours are counted into one bucket, which is split again and again until 256 buckets
 * exist or none can be split. Each bucket's weighted mean becomes a palette entry, and its colours
 * are recorded against that entry's number. The pixels are then looked up by packed colour, so
 * counting and lookup must pack colours identically.
 */
#include "tools/picture_encoding/quantize.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace resgen {

namespace {

// The most entries that a one-byte index can address.
constexpr std::size_t kMaxColours = 256;

struct Swatch {
  std::array<int, 4> rgba;
  std::uint64_t count;
};

// A group of colours that will share one palette entry. The other fields describe the swatches
// only after measure() has run, so it must follow any change to them.
struct Bucket {
  std::vector<Swatch> swatches;
  std::uint64_t weight = 0;
  int channel = 0;  // the channel with the widest spread, and that spread
  int range = 0;

  void measure() {
    weight = 0;
    for (const Swatch& s : swatches) weight += s.count;
    // Starting below zero lets channel 0 win even without a spread; on a tie the earlier channel
    // stays.
    range = -1;
    for (int c = 0; c < 4; ++c) {
      int lo = 255, hi = 0;
      for (const Swatch& s : swatches) {
        lo = std::min(lo, s.rgba[c]);
        hi = std::max(hi, s.rgba[c]);
      }
      if (hi - lo > range) {
        range = hi - lo;
        channel = c;
      }
    }
  }
};

std::uint32_t pack(const std::uint8_t* p) {
  // Fully transparent pixels all become one colour: their RGB is never seen.
  if (p[3] == 0) return 0;
  // Red lands in the top byte and alpha in the lowest, the layout that histogram() unpacks and
  // quantize() rebuilds.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::vector<Swatch> histogram(const RgbaImage& image) {
  // An ordered map keeps the swatch order independent of hashing, for identical output.
  std::map<std::uint32_t, std::uint64_t> counts;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) ++counts[pack(&image.pixels[i])];
  std::vector<Swatch> swatches;
  for (const auto& [key, count] : counts) {
    swatches.push_back({{static_cast<int>(key >> 24), static_cast<int>((key >> 16) & 0xff),
                         static_cast<int>((key >> 8) & 0xff), static_cast<int>(key & 0xff)},
                        count});
  }
  return swatches;
}

// Splits the heaviest bucket that still has a spread along its widest channel, at its median.
bool split_one(std::vector<Bucket>& buckets) {
  // An index past the end stands for no bucket found.
  std::size_t pick = buckets.size();
  double best = 0;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    // Distinct colours differ in at least one channel, so a bucket of two or more swatches scores
    // above zero.
    const double score =
        static_cast<double>(buckets[i].range) * static_cast<double>(buckets[i].weight);
    if (buckets[i].swatches.size() > 1 && score > best) {
      best = score;
      pick = i;
    }
  }
  if (pick == buckets.size()) return false;
  Bucket& b = buckets[pick];
  const int c = b.channel;
  // Stability keeps swatches with equal values in their earlier order, so the cut is repeatable.
  std::stable_sort(b.swatches.begin(), b.swatches.end(),
                   [c](const Swatch& x, const Swatch& y) { return x.rgba[c] < y.rgba[c]; });
  std::uint64_t half = 0;
  std::size_t cut = 0;
  // Counts 5, 3, 2 weigh 10, so the lower part takes the 5 and stops. The size test leaves at
  // least one swatch for the upper part.
  while (cut + 1 < b.swatches.size() && half + b.swatches[cut].count <= b.weight / 2) {
    half += b.swatches[cut++].count;
  }
  // With counts 9 and 1 the loop takes nothing; one swatch is moved below so that neither part is
  // empty.
  cut = std::max<std::size_t>(cut, 1);
  Bucket upper;
  upper.swatches.assign(b.swatches.begin() + static_cast<std::ptrdiff_t>(cut), b.swatches.end());
  b.swatches.resize(cut);
  // Both parts are measured before the push_back, which may reallocate the vector and leave b
  // dangling.
  b.measure();
  upper.measure();
  buckets.push_back(std::move(upper));
  return true;
}

std::array<std::uint8_t, 4> mean_colour(const Bucket& b) {
  std::array<double, 4> sum{};
  for (const Swatch& s : b.swatches) {
    for (int c = 0; c < 4; ++c) sum[c] += static_cast<double>(s.rgba[c]) * s.count;
  }
  std::array<std::uint8_t, 4> out{};
  for (int c = 0; c < 4; ++c) {
    // Weighted by pixel count; adding 0.5 before the cast rounds to nearest, and 255.5 still
    // truncates to 255.
    out[c] = static_cast<std::uint8_t>(sum[c] / static_cast<double>(b.weight) + 0.5);
  }
  return out;
}

}  // namespace

PalettedImage quantize(const RgbaImage& image) {
  std::vector<Bucket> buckets(1);
  buckets[0].swatches = histogram(image);
  buckets[0].measure();
  // A picture with at most 256 packed colours ends with one colour per bucket, so those colours
  // come through unchanged.
  while (buckets.size() < kMaxColours && split_one(buckets)) {
  }
  PalettedImage out{image.width, image.height, {}, {}};
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    const auto colour = mean_colour(buckets[i]);
    out.palette.insert(out.palette.end(), colour.begin(), colour.end());
    for (const Swatch& s : buckets[i].swatches) {
      const std::uint32_t key = static_cast<std::uint32_t>(s.rgba[0]) << 24 |
                                static_cast<std::uint32_t>(s.rgba[1]) << 16 |
                                static_cast<std::uint32_t>(s.rgba[2]) << 8 |
                                static_cast<std::uint32_t>(s.rgba[3]);
      // A colour goes to the bucket it was sorted into, without a search for the nearest entry.
      // There are at most 256 buckets, so the number fits a byte.
      index_of[key] = static_cast<std::uint8_t>(i);
    }
  }
  out.indices.reserve(image.pixels.size() / 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // The lookup finds every key, since the histogram was made from these same pixels with the
    // same packing.
    out.indices.push_back(index_of.at(pack(&image.pixels[i])));
  }
  return out;
}

RgbaImage colours_of(const PalettedImage& image) {
  RgbaImage out{image.width, image.height, {}};
  out.pixels.reserve(image.indices.size() * 4);
  for (std::uint8_t v : image.indices) {
    // An index counts whole entries of four bytes, so it must be below palette.size() / 4.
    const auto entry = image.palette.begin() + static_cast<std::ptrdiff_t>(v) * 4;
    out.pixels.insert(out.pixels.end(), entry, entry + 4);
  }
  return out;
}

}  // namespace resgen
