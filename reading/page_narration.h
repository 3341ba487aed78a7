#pragma once
// Read-aloud of one reading page: the page's narration plays as a voice while a soft
// marker lies over the word being spoken. The marker sits in the picture's own group,
// scaled from the picture's pixels to its drawn size, so it moves with the picture (the
// truth page scrolls). It follows the frame clock: at time t after the start the marker
// is on the word whose [start, end) holds t, and hidden between words; the reading is over
// when the last word ends. With the reader's read-aloud setting on the page is read as it
// is shown; read() reads it (again) from its first word. The music is lowered while it
// reads. Leaving the screen ends it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/question_pictures.h"
#include "reading/voice_timing.h"
#include "shell/app.h"
#include "shell/background_music.h"

namespace pondrix {

class PageNarration : public std::enable_shared_from_this<PageNarration> {
 public:
  using Connect = std::function<void(PageNarration&)>;
  // The narration of `picture`'s page when the page has both a sound and a sound timing file
  // that is good for the picture, read at once when read-aloud is on; otherwise null, and the
  // page is as without narration. `connect` sets the page's hooks before any reading.
  static std::shared_ptr<PageNarration> start(App& app, px::SceneScope& scene,
                                              const VoiceFiles& files,
                                              const std::shared_ptr<px::Image>& picture,
                                              const Connect& connect = {});
  PageNarration(App& app, px::SceneScope& scene, const VoiceFiles& files,
                std::vector<SpokenWord> words, const std::shared_ptr<px::Image>& picture,
                px::Size pixels);
  ~PageNarration();
  PageNarration(const PageNarration&) = delete;
  PageNarration& operator=(const PageNarration&) = delete;

  // From the first word, whether it is reading or not.
  void read();
  // Silences the voice and takes the marker away for good (the page is left).
  void end();
  // From read() until the last word has ended.
  bool reading() const { return reading_; }

  // What the page does as its reading goes: at each read(); when the marker comes onto a
  // word, and in a pause before the next one, with that word's box in the picture's group;
  // and when the last word has ended.
  std::function<void()> on_read;
  std::function<void(const px::Box& word)> on_word;
  std::function<void()> on_finished;

 private:
  bool place_marker();
  // The word's marker, in the picture's group.
  px::Box box_of(const SpokenWord& word) const;
  // Puts the marker on the word spoken now and waits for the next change.
  void follow();
  void finish();

  App& app_;
  // What ending needs, held apart from the app: a screen may end after the app object
  // has gone (the platform takes its last screen down with it).
  px::Audio& audio_;
  px::Timers& timers_;
  std::string sound_file_, sound_label_;
  std::vector<SpokenWord> words_;
  std::weak_ptr<px::Image> picture_;
  px::Size pixels_;
  // The voice and the marker, from the first reading on.
  std::optional<px::SoundId> sound_;
  std::shared_ptr<px::RectNode> marker_;
  px::Box picture_box_{};  // the picture as drawn, in its group's units
  float units_per_pixel_x_ = 1, units_per_pixel_y_ = 1;
  int64_t started_at_ = 0;
  px::TimerId next_change_ = 0;
  bool reading_ = false;
  std::optional<MusicUnderVoice> music_lowered_;  // while reading
  bool ended_ = false;
};

}  // namespace pondrix
