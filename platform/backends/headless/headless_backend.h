#pragma once
// The headless backend: a virtual clock, a software renderer into a 768x1024 surface,
// recorded audio events and browser openings. Nothing here waits on real time except
// the network and extraction work that settle() waits for.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/platform.h"

namespace px {

struct AudioEventRecord {
  int64_t t = 0;
  std::string event;  // load, play, pause, resume
  SoundId handle = 0;
  std::string path;   // the resource path as the app named it
  std::string mode;   // "whole" or "stream"
};

class HeadlessBackend {
 public:
  HeadlessBackend();
  ~HeadlessBackend();
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  Metrics& metrics();
  Audio& audio();
  // Connects the browser and the audio clock to the platform; call once after it is made.
  void attach(Platform& platform);

  int64_t now_ms() const { return now_; }
  // Frame k of the virtual clock runs at k * 1000 / 30 ms.
  void run_frame(Platform& platform);
  // Runs frames until the clock has advanced by `ms`.
  void advance(Platform& platform, int64_t ms);
  // Runs frames until nothing is busy (requests, downloads, extractions, slides) or
  // `real_ms` of wall-clock time have passed; false when still busy.
  bool settle(Platform& platform, int64_t real_ms);

  void tap(Platform& platform, Vec2 at);
  void drag(Platform& platform, Vec2 from, Vec2 to, int64_t ms);

  // Draws the current frame and writes it as a 768x1024 PNG.
  bool shot(Platform& platform, const std::string& file);
  // Draw calls of the last rendered frame.
  int64_t last_draw_calls() const;

  std::vector<AudioEventRecord> take_audio_events();
  std::vector<std::string> take_opened_urls();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int64_t now_ = 0;
  int64_t frame_ = 0;
};

}  // namespace px
