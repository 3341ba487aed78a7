#pragma once
// The window backend: an SDL2 window in which the 768x1024 content area keeps its
// proportions between bars (content_fit.h), SDL_Renderer, SDL2_mixer audio and SDL2_ttf
// text. Mouse and finger positions are converted to content units through the same fit.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/platform.h"

namespace px {

struct WindowOptions {
  int width = 576, height = 768;
  std::string title = "Pondrix";
};

// Not ok() when no display could be opened.
class WindowBackend : public Backend {
 public:
  explicit WindowBackend(WindowOptions options);
  ~WindowBackend() override;

  // Gives the window the picture in `file` as its icon; an unreadable file leaves the
  // desktop's default.
  void set_icon(const std::string& file);

  // Opens addresses in the desktop's browser and reports the desktop's language. The
  // audio is silent when no audio device exists.
  void attach(Platform& platform) override;

  // Runs frames at 30 fps on the real clock until the window is closed or
  // `max_ms` has passed (0 = no limit). Returns the process exit code. With
  // PONDRIX_FRAME_TIMES naming a file, each frame's duration is recorded and the last
  // frames' are written there at the end (platform/frame_times.h).
  int run(Platform& platform, int64_t max_ms = 0);

 private:
  int run_frames(Platform& platform, int64_t max_ms);

  struct Impl;
  explicit WindowBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
