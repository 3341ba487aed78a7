#pragma once
// Everything the app needs from the device, in one object that is passed in (no
// singletons). One frame: deliver input, deliver ready completions (HTTP, downloads,
// extraction), fire due timers, step transitions and slides, apply a pending scene
// switch, render. All on the main thread, 30 frames a second.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/background_work.h"
#include "platform/canvas.h"
#include "platform/device.h"
#include "platform/double_tap_guard.h"
#include "platform/files.h"
#include "platform/frame_clock.h"
#include "platform/http_client.h"
#include "platform/input_dispatcher.h"
#include "platform/key_commands.h"
#include "platform/lifecycle.h"
#include "platform/native.h"
#include "platform/nodes.h"
#include "platform/notifications.h"
#include "platform/scene_manager.h"
#include "platform/timers.h"
#include "platform/zip_extractor.h"

namespace px {

inline constexpr int kFramesPerSecond = 30;

struct PlatformConfig {
  FolderRoots roots;
  HttpLimits http;
  ZipLimits zip;
};

class Platform {
 public:
  Platform(PlatformConfig config, Metrics& metrics, Audio& audio);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  int64_t now_ms() const { return clock_.now_ms(); }
  const FrameClock& clock() const { return clock_; }

  Files& files() { return *files_; }
  NodeFactory& nodes() { return nodes_; }
  Metrics& metrics() { return metrics_; }
  Audio& audio() { return audio_; }
  Timers& app_timers() { return app_timers_; }  // timers that outlive every screen
  SceneManager& scenes() { return scenes_; }
  Native& native() { return native_; }
  HttpClient& http() { return http_; }
  ZipExtractor& zip() { return zip_; }
  BackgroundWork& work() { return work_; }
  Device& device() { return device_; }
  Notifications& notifications() { return notifications_; }
  Lifecycle& lifecycle() { return lifecycle_; }
  Ads& ads() { return ads_; }

  // Input arrives from the backend between frames and is delivered at the next one.
  void queue_touch(const TouchEvent& event) { touches_.push_back(event); }
  void queue_key(KeyCommand command) { keys_.push_back(command); }

  // Runs one frame at `now_ms` (never earlier than the last); draws when given a canvas.
  void frame(int64_t now_ms, Canvas* canvas);
  void render(Canvas& canvas);

  // Work under way that a test or the driver's `settle` waits for.
  bool busy() const;

 private:
  void deliver_touches();
  void deliver_touch(const TouchEvent& event);
  void deliver_keys();

  FrameClock clock_;
  std::unique_ptr<Files> files_;
  Metrics& metrics_;
  Audio& audio_;
  NodeFactory nodes_;
  Timers app_timers_;
  SceneManager scenes_;
  Native native_;
  HttpClient http_;
  ZipExtractor zip_;
  // After files_: its jobs use the files, so it is joined before they go.
  BackgroundWork work_;
  Device device_;
  Notifications notifications_;
  Lifecycle lifecycle_;
  Ads ads_;
  InputDispatcher input_;
  DoubleTapGuard double_taps_;
  std::deque<TouchEvent> touches_;
  std::deque<KeyCommand> keys_;
  // What the touch in progress was begun under; a change drops it.
  int64_t touch_switches_ = 0;
  bool touch_alert_ = false;
};

}  // namespace px
