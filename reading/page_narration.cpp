#include "reading/page_narration.h"

#include <algorithm>
#include <optional>

#include "shell/read_aloud.h"

namespace pondrix {
namespace {

// A highlighter's yellow, see-through, a little larger than the word's box so that the
// letters lie inside it.
constexpr px::Color kMarkerColour{255, 214, 51, 255};
constexpr float kMarkerAlpha = 0.45f;
constexpr float kMarkerMargin = 4;

// The page's words, when its sound is there and its timing file is good for its picture.
std::optional<std::vector<SpokenWord>> read_words(App& app, const VoiceFiles& files,
                                                  px::Size pixels) {
  px::Files& disk = app.platform.files();
  if (files.timing.empty() || files.sound.empty() || !disk.exists(files.root, files.sound))
    return std::nullopt;
  const auto text = disk.read(files.root, files.timing, kMaxVoiceTimingBytes);
  if (!text) return std::nullopt;
  return read_voice_timing(*text, {static_cast<int64_t>(pixels.w), static_cast<int64_t>(pixels.h)});
}

// The marker goes just above the picture: over its words, beneath everything the screen
// puts on top of the picture.
void insert_above(px::Group& layer, const px::Node& picture, std::shared_ptr<px::Node> marker) {
  const auto& children = layer.children();
  const auto at = std::find_if(children.begin(), children.end(),
                               [&picture](const auto& child) { return child.get() == &picture; });
  layer.insert_at(static_cast<size_t>(at - children.begin()) + 1, std::move(marker));
}

}  // namespace

std::shared_ptr<PageNarration> PageNarration::start(App& app, px::SceneScope& scene,
                                                    const VoiceFiles& files,
                                                    const std::shared_ptr<px::Image>& picture,
                                                    const Connect& connect) {
  if (!picture || !picture->parent()) return nullptr;
  px::Size pixels;
  if (!app.platform.metrics().image_size(picture->file, pixels)) return nullptr;
  auto words = read_words(app, files, pixels);
  if (!words) return nullptr;

  auto narration =
      std::make_shared<PageNarration>(app, scene, files, std::move(*words), picture, pixels);
  std::weak_ptr<PageNarration> weak = narration;
  scene.on_exit([weak] {
    if (auto shown = weak.lock()) shown->end();
  });
  if (connect) connect(*narration);
  if (read_aloud_on(app.platform.files())) narration->read();
  return narration;
}

PageNarration::PageNarration(App& app, px::SceneScope& scene, const VoiceFiles& files,
                             std::vector<SpokenWord> words,
                             const std::shared_ptr<px::Image>& picture, px::Size pixels)
    : app_(app),
      audio_(app.platform.audio()),
      timers_(scene.timers()),
      sound_file_(app.platform.files().path(files.root, files.sound).string()),
      sound_label_(files.sound),
      words_(std::move(words)),
      picture_(picture),
      pixels_(pixels) {}

PageNarration::~PageNarration() {
  end();
}

bool PageNarration::place_marker() {
  if (marker_) return true;
  auto picture = picture_.lock();
  if (!picture || !picture->parent()) return false;
  picture_box_ = picture->local_transform().apply(picture->local_box());
  units_per_pixel_x_ = picture_box_.w / pixels_.w;
  units_per_pixel_y_ = picture_box_.h / pixels_.h;
  marker_ = app_.platform.nodes().rect(0, 0, kMarkerColour);
  marker_->name = "read_aloud_marker";
  marker_->anchorX = marker_->anchorY = 0;
  marker_->alpha = kMarkerAlpha;
  marker_->isVisible = false;
  insert_above(*picture->parent(), *picture, marker_);
  return true;
}

void PageNarration::read() {
  if (ended_ || !place_marker()) return;
  // The voice is loaded when the page is first read: a page nobody asks to hear loads none.
  if (!sound_) {
    sound_ = audio_.load(sound_file_, sound_label_, px::SoundMode::voice);
  } else {
    audio_.stop(*sound_);
  }
  if (!music_lowered_) music_lowered_.emplace(app_);
  reading_ = true;
  started_at_ = app_.platform.now_ms();
  audio_.play(*sound_);
  if (on_read) on_read();
  follow();
}

px::Box PageNarration::box_of(const SpokenWord& word) const {
  const px::Box around{
      picture_box_.x + static_cast<float>(word.x) * units_per_pixel_x_ - kMarkerMargin,
      picture_box_.y + static_cast<float>(word.y) * units_per_pixel_y_ - kMarkerMargin,
      static_cast<float>(word.w) * units_per_pixel_x_ + 2 * kMarkerMargin,
      static_cast<float>(word.h) * units_per_pixel_y_ + 2 * kMarkerMargin};
  // Kept on the picture: a word at its edge must not make the truth page scroll further.
  return around.intersect(picture_box_);
}

void PageNarration::follow() {
  timers_.cancel(next_change_);
  const int64_t t = app_.platform.now_ms() - started_at_;
  // The last word begun by now is the one spoken, until it ends.
  const auto next =
      std::upper_bound(words_.begin(), words_.end(), t,
                       [](int64_t at, const SpokenWord& w) { return at < w.start_ms; });
  const SpokenWord* spoken = next == words_.begin() ? nullptr : &*(next - 1);
  if (spoken && t >= spoken->end_ms) spoken = nullptr;
  if (spoken) {
    const px::Box box = box_of(*spoken);
    marker_->x = box.x;
    marker_->y = box.y;
    marker_->width = box.w;
    marker_->height = box.h;
  }
  marker_->isVisible = spoken != nullptr;
  // In a pause the page hears of the word to come, so that it can get ready for it.
  const SpokenWord* heard = spoken ? spoken : next != words_.end() ? &*next : nullptr;
  if (heard && on_word) on_word(box_of(*heard));

  // The marker next moves when the spoken word ends or the next one begins.
  std::optional<int64_t> change;
  if (spoken) change = spoken->end_ms;
  if (next != words_.end() && (!change || next->start_ms < *change)) change = next->start_ms;
  if (!change) {
    finish();
    return;
  }
  std::weak_ptr<PageNarration> weak = weak_from_this();
  next_change_ = timers_.after(*change - t, [weak] {
    if (auto shown = weak.lock()) shown->follow();
  });
}

void PageNarration::finish() {
  reading_ = false;
  music_lowered_.reset();
  if (on_finished) on_finished();
}

void PageNarration::end() {
  if (ended_) return;
  ended_ = true;
  reading_ = false;
  timers_.cancel(next_change_);
  if (sound_) {
    audio_.stop(*sound_);
    audio_.release(*sound_);
  }
  if (marker_) marker_->remove_self();
  music_lowered_.reset();
}

}  // namespace pondrix
