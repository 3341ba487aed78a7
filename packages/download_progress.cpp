/*
 * Draws a track, a bar growing over it and two lines of text, then updates them as bytes arrive.
 * The bar stands for one archive until question() is first called; from then on each archive fills
 * only its question's share of the whole. Both entry points end in show_bar, which sets the width.
 */
#include "packages/download_progress.h"

#include <algorithm>
#include <cstdio>

#include "shell/boxed_text_style.h"

namespace pondrix {
namespace {

constexpr float kBarWidth = 560;
constexpr float kBarHeight = 32;
constexpr px::Vec2 kBarCentre{px::kContentWidth / 2, 928};
constexpr float kBytesY = 975;
constexpr float kCountY = 878;
constexpr px::Color kTrack{255, 255, 255, 200};
constexpr px::Color kFill{94, 53, 177, 255};  // the purple of the picture's "Loading…"
constexpr px::Color kWords{74, 74, 74, 255};

std::string megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::shared_ptr<px::Text> words(App& app, px::Group& view, const char* name, float y) {
  auto text = app.platform.nodes().text("", line_text_style("helvetica neue", 30, kWords));
  text->name = name;
  text->x = kBarCentre.x;
  text->y = y;
  view.insert(text);
  return text;
}

}  // namespace

std::string received_text(uint64_t bytes, uint64_t total) {
  // A total of 0 means unknown, so only the received amount is shown.
  return total > 0 ? megabytes(bytes) + " of " + megabytes(total) : megabytes(bytes);
}

DownloadProgress::DownloadProgress(App& app, px::Group& view) : app_(app) {
  px::NodeFactory& nodes = app.platform.nodes();
  auto group = nodes.group("download_progress");
  auto track = nodes.rect(kBarWidth, kBarHeight, kTrack);
  track->name = "progress_track";
  track->x = kBarCentre.x;
  track->y = kBarCentre.y;
  group->insert(track);
  bar_ = nodes.rect(0, kBarHeight, kFill);
  bar_->name = "progress_bar";
  // Anchored at its left edge and placed at the track's left end, the bar grows rightwards as its
  // width changes.
  bar_->anchorX = 0;
  bar_->x = kBarCentre.x - kBarWidth / 2;
  bar_->y = kBarCentre.y;
  group->insert(bar_);
  count_ = words(app, *group, "progress_count", kCountY);
  bytes_ = words(app, *group, "progress_bytes", kBytesY);
  view.insert(group);
}

void DownloadProgress::archive(uint64_t bytes, uint64_t total) {
  app_.platform.nodes().set_text(*bytes_, received_text(bytes, total));
  // Capped at 1 so that extra bytes cannot run into the next question's share; an unknown total
  // leaves the bar at the share's start.
  const double of_archive =
      total > 0 ? std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total)) : 0.0;
  if (questions_ == 0) {
    show_bar(of_archive);
  } else {
    // The questions before this one count as complete: halfway through question 3 of 40 is 2.5 /
    // 40 = 0.0625, or 35 of the bar's 560 units.
    show_bar((question_ - 1 + of_archive) / questions_);
  }
}

void DownloadProgress::question(int k, int count) {
  question_ = k;
  // At least 1, which keeps the division in archive() valid and marks that questions are being
  // counted.
  questions_ = std::max(count, 1);
  app_.platform.nodes().set_text(*count_,
                                 "Question " + std::to_string(k) + " of " + std::to_string(count));
  // Runs after both fields are set, so the bar moves to the start of this question's share and the
  // byte text returns to "0.0 MB".
  archive(0, 0);
}

void DownloadProgress::show_bar(double fraction) {
  bar_->width = static_cast<float>(std::clamp(fraction, 0.0, 1.0)) * kBarWidth;
}

}  // namespace pondrix
