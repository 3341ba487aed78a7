#pragma once
// Read-aloud of one reading page: the page's narration plays as a voice while a soft
// marker lies over the word being spoken. The marker sits in the picture's own group,
// scaled from the picture's pixels to its drawn size, so it moves with the picture (the
// truth page scrolls). It follows the frame clock: at time t after the start the marker
// is on the word whose [start, end) holds t, and hidden between words. Leaving the
// screen ends it; a replay starts it over.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/question_pictures.h"
#include "reading/voice_timing.h"
#include "shell/app.h"

namespace pondrix {

class PageNarration : public std::enable_shared_from_this<PageNarration> {
 public:
  // Starts reading `picture`'s page when read-aloud is on and the page has both a sound
  // and a sound timing file; otherwise nothing, and the page is as without narration.
  static std::shared_ptr<PageNarration> start(App& app, px::SceneScope& scene,
                                              const VoiceFiles& files,
                                              const std::shared_ptr<px::Image>& picture);
  PageNarration(App& app, px::SceneScope& scene, std::vector<SpokenWord> words);
  ~PageNarration();
  PageNarration(const PageNarration&) = delete;
  PageNarration& operator=(const PageNarration&) = delete;

  // From the first word again.
  void replay();
  // Silences the voice and takes the marker away for good (the page is left).
  void end();

 private:
  void place_marker(const px::Image& picture, px::Size pixels);
  void play();
  void mark(const SpokenWord& word);
  // Puts the marker on the word spoken now and waits for the next change.
  void follow();

  App& app_;
  // What ending needs, held apart from the app: a screen may end after the app object
  // has gone (the platform takes its last screen down with it).
  px::Audio& audio_;
  px::Timers& timers_;
  std::vector<SpokenWord> words_;
  px::SoundId sound_ = 0;
  std::shared_ptr<px::RectNode> marker_;
  px::Box picture_box_{};  // the picture as drawn, in its group's units
  float units_per_pixel_x_ = 1, units_per_pixel_y_ = 1;
  int64_t started_at_ = 0;
  px::TimerId next_change_ = 0;
  bool ended_ = false;
};

}  // namespace pondrix
