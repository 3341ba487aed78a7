#pragma once
// The headless backend: a virtual clock, a software renderer into a 768x1024 surface,
// recorded audio events and browser openings. Nothing here waits on real time except
// the network and extraction work that settle() waits for, and that work takes no
// virtual time, so a run gives the same clock readings on any machine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/backends/sdl/fast_png.h"
#include "platform/backends/sdl/recording_audio.h"
#include "platform/canvas.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"

namespace px {

struct UrlOpenRecord {
  int64_t t = 0;
  std::string url;
};

struct HeadlessOptions {
  int max_texture_size = 0;  // tile pictures larger than this; 0 = the renderer's limit
  PngPacking shots = PngPacking::fastest_compression;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(HeadlessOptions options = {});
  ~HeadlessBackend() override;

  // Connects the browser and the audio clock to the platform.
  void attach(Platform& platform) override;

  // The virtual clock: the time of the last frame, or later after advance().
  int64_t now_ms() const { return clock_.now_ms(); }
  // Runs the next frame; frame k of the virtual clock runs at k * 1000 / 30 ms.
  void run_frame(Platform& platform);
  // Moves the clock on by `ms`, running every frame that falls due on the way.
  void advance(Platform& platform, int64_t ms);
  // Runs frames until nothing is busy (requests, downloads, extractions, slides) or
  // `real_ms` of wall-clock time have passed; false when still busy. Slides move the
  // clock on frame by frame; waiting for the network or an extraction does not.
  bool settle(Platform& platform, int64_t real_ms);

  // A touch down and lift at one point, one frame each.
  void tap(Platform& platform, Vec2 at);
  // A touch down at `from`, moves towards `to` over `ms` one frame at a time, a lift.
  void drag(Platform& platform, Vec2 from, Vec2 to, int64_t ms = 200);

  // Draws the current frame into the surface without moving the clock.
  void render(Platform& platform);
  // Draws the current frame and writes it as a 768x1024 PNG.
  bool shot(Platform& platform, const std::string& file);
  // A pixel of the last drawn frame, in content units (the surface is 768x1024).
  Color pixel(int x, int y) const;
  // Draw calls of the last rendered frame.
  int64_t last_draw_calls() const;

  std::vector<AudioEventRecord> take_audio_events();
  std::vector<UrlOpenRecord> take_opened_urls();

 private:
  struct Impl;
  explicit HeadlessBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  FrameClock clock_;
  int64_t frame_ = 0;  // the next frame to run
  int64_t last_frame_ms_ = 0;
};

}  // namespace px
