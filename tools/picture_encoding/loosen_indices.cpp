#include "tools/picture_encoding/loosen_indices.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace resgen {

namespace {

// The shortest copy worth making: deflate spends about as many bits on a short copy from
// afar as on the literals it replaces.
constexpr int kShortestCopy = 6;
constexpr int kLongestCopy = 258;  // deflate's longest match
// Where copies come from: just left of the pixel, and up to four rows up, a little to
// either side, as the slant of the hatching and the curve of an edge carry a stretch along.
constexpr int kLeftReach = 8;
constexpr int kRowsUp = 4;
constexpr int kSideReach = 24;
// The first pass copies only; the later ones also move each lone pixel to the colour the
// pass before used most among those it may become, which deflate codes in fewer bits.
constexpr int kPasses = 3;

class Loosener {
 public:
  Loosener(const PalettedImage& image, const ErrorBound& bound)
      : width_(image.width),
        entries_(image.palette.size() / 4),
        bound_(bound),
        reference_(image.indices),
        difference_(entries_ * entries_) {
    for (std::size_t a = 0; a < entries_; ++a) {
      for (std::size_t b = 0; b < entries_; ++b) {
        difference_[a * entries_ + b] = static_cast<std::uint8_t>(
            std::min(255, drawn_difference(&image.palette[a * 4], &image.palette[b * 4])));
      }
    }
    measure_tolerance();
    for (int d = 1; d <= kLeftReach; ++d) offsets_.push_back(d);
    for (int r = 1; r <= kRowsUp; ++r) {
      for (int k = -kSideReach; k <= kSideReach; ++k) {
        if (r * width_ + k > 0) offsets_.push_back(static_cast<std::size_t>(r * width_ + k));
      }
    }
    // Nearer first, so that of two equal copies the nearer wins; a narrow picture's rows
    // overlap in reach.
    std::sort(offsets_.begin(), offsets_.end());
    offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
  }

  std::vector<std::uint8_t> run() {
    std::vector<std::uint8_t> out(reference_.size());
    std::vector<std::uint64_t> uses(entries_, 0);
    for (int pass = 0; pass < kPasses; ++pass) {
      const auto lone = pass == 0 ? unchanged() : most_used_near(uses);
      copy_pass(out, lone);
      std::fill(uses.begin(), uses.end(), 0);
      for (std::uint8_t v : out) ++uses[v];
    }
    return out;
  }

 private:
  int diff(std::uint8_t a, std::uint8_t b) const {
    return difference_[static_cast<std::size_t>(a) * entries_ + b];
  }

  // A pixel may change by as much as the largest step to a neighbour, within the bound: on an
  // even wash that is next to nothing, beside a hatching line or a stroke's edge the bound.
  void measure_tolerance() {
    const std::size_t n = reference_.size();
    const int height = static_cast<int>(n / static_cast<std::size_t>(width_));
    tolerance_.resize(n);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
        int contrast = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int yy = y + dy, xx = x + dx;
            if (yy < 0 || xx < 0 || yy >= height || xx >= width_) continue;
            contrast = std::max(
                contrast,
                diff(reference_[i], reference_[static_cast<std::size_t>(yy) * width_ + xx]));
          }
        }
        tolerance_[i] =
            static_cast<std::uint8_t>(std::clamp(contrast, bound_.flat, bound_.textured));
      }
    }
  }

  // What a lone pixel of reference colour a and tolerance t becomes: lone[slot(a, t)].
  std::size_t slot(std::size_t a, int t) const {
    return a * static_cast<std::size_t>(bound_.textured + 1) + static_cast<std::size_t>(t);
  }

  std::vector<std::uint8_t> unchanged() const {
    std::vector<std::uint8_t> lone(slot(entries_, 0));
    for (std::size_t a = 0; a < entries_; ++a) {
      for (int t = 0; t <= bound_.textured; ++t) lone[slot(a, t)] = static_cast<std::uint8_t>(a);
    }
    return lone;
  }

  std::vector<std::uint8_t> most_used_near(const std::vector<std::uint64_t>& uses) const {
    std::vector<std::uint8_t> lone(slot(entries_, 0));
    for (std::size_t a = 0; a < entries_; ++a) {
      for (int t = 0; t <= bound_.textured; ++t) {
        std::size_t best = a;
        for (std::size_t b = 0; b < entries_; ++b) {
          if (diff(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)) <= t &&
              uses[b] > uses[best]) {
            best = b;
          }
        }
        lone[slot(a, t)] = static_cast<std::uint8_t>(best);
      }
    }
    return lone;
  }

  // How long a copy from `offset` back can run at i, and its pixels' summed change. A copy
  // may overlap itself, as deflate's do: the pixels it has just written are copied on.
  int copy_length(const std::vector<std::uint8_t>& out, std::size_t i, std::size_t offset) const {
    const std::size_t n = reference_.size();
    std::array<std::uint8_t, kLongestCopy> copied{};
    int length = 0, good = 0, change = 0;
    // A copy whose pixels all move by nearly the most they may would shift a whole stretch
    // by that much: the copy keeps the mean change within a quarter of the bound.
    const int mean_cap = std::max(1, bound_.textured / 4);
    while (i + length < n && length < kLongestCopy) {
      const auto k = static_cast<std::size_t>(length);
      const std::uint8_t v = k < offset ? out[i + k - offset] : copied[k - offset];
      const int e = diff(v, reference_[i + k]);
      if (e > tolerance_[i + k]) break;
      change += e;
      copied[k] = v;
      ++length;
      if (change <= mean_cap * length) good = length;
    }
    return good;
  }

  void copy_pass(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& lone) const {
    const std::size_t n = reference_.size();
    std::size_t i = 0;
    while (i < n) {
      int best = 0;
      std::size_t from = 0;
      for (std::size_t offset : offsets_) {
        if (offset > i) break;
        const int length = copy_length(out, i, offset);
        if (length > best) {
          best = length;
          from = offset;
        }
      }
      if (best >= kShortestCopy) {
        for (int k = 0; k < best; ++k, ++i) out[i] = out[i - from];
        continue;
      }
      out[i] = lone[slot(reference_[i], tolerance_[i])];
      ++i;
    }
  }

  int width_;
  std::size_t entries_;
  ErrorBound bound_;
  std::vector<std::uint8_t> reference_;
  std::vector<std::uint8_t> difference_;
  std::vector<std::uint8_t> tolerance_;
  std::vector<std::size_t> offsets_;
};

}  // namespace

void loosen_for_deflate(PalettedImage& image, const ErrorBound& bound) {
  if (bound.textured <= 0 || image.width <= 0) return;
  image.indices = Loosener(image, bound).run();
}

}  // namespace resgen
