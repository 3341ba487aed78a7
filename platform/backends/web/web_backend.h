#pragma once
// The browser backend: the page's canvas through SDL2 (built for WebAssembly), on which
// the 768x1024 content area keeps its proportions between bars, as in the window
// (content_fit.h); the canvas fills the browser's viewport and follows rotation and
// resizing.
// Touches and the mouse become touches as in the window; SDL2_mixer plays the sounds
// once the first touch lets the browser start audio. Frames come from the browser's
// animation callback at 30 a second; the documents folder is written back to the
// browser's storage after every frame that changed it (web_storage.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/backends/sdl/recording_audio.h"
#include "platform/canvas.h"
#include "platform/platform.h"

namespace px {

// Not ok() when no canvas could be drawn on.
class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;

  // Opens addresses in a new tab and reports the browser's language.
  void attach(Platform& platform) override;

  // Hands the frames to the browser and returns; the backend and the platform must
  // live as long as the page.
  void run(Platform& platform);

  // The last frames' cost in ms, for the benchmarks: the mean of the recent ones.
  double mean_frame_ms() const;
  // What the app asked of the audio since the last call, for the driver's `audio`.
  std::vector<AudioEventRecord> take_audio_events();
  // The current frame drawn again at the content area's 768x1024, as PNG bytes, for
  // the driver's `shot`; nullopt when it cannot be drawn or read back.
  std::optional<std::string> shot_png(Platform& platform);

  // Pictures put on screen so far. A frame that changed the documents folder is put on
  // screen only once the browser's storage holds the change.
  int64_t frames_shown() const;

  // Called when the browser's storage did not keep a frame's changes (it is full, or the
  // write did not end in time): the documents folder is back to what the storage holds,
  // and the next frame shows what the handler makes of that.
  void on_changes_undone(std::function<void()> handler);

 private:
  struct Impl;
  explicit WebBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The browser's user-interface language as a two-letter code ("en").
std::string browser_language();

}  // namespace px
