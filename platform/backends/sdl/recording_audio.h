#pragma once
// Audio that records what the app asked for, stamped with the frame clock, for tests
// and the driver's `audio` command. Alone it plays nothing (headless); over the audio
// that is heard (the browser's mixer) it passes every call on, and that audio's ids
// and playing state are the ones the app sees.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/frame_clock.h"

namespace px {

struct AudioEventRecord {
  int64_t t = 0;
  std::string event;  // load, play, pause, resume, stop, volume
  SoundId handle = 0;
  std::string path;  // the resource path as the app named it
  std::string mode;  // "whole", "stream" or "voice"
  // A volume event's loudness and the time it takes to get there.
  std::optional<float> gain;
  int64_t fade_ms = 0;
};

class RecordingAudio : public Audio {
 public:
  RecordingAudio() = default;
  explicit RecordingAudio(Audio& heard) : heard_(&heard) {}

  // The clock stamps every event; until one is set, events are stamped 0.
  void set_clock(const FrameClock& clock) { clock_ = &clock; }

  SoundId load(const std::string& file, const std::string& label, SoundMode mode) override;
  void play(SoundId id) override;
  void pause(SoundId id) override;
  void resume(SoundId id) override;
  // Recorded only for a sound that was started, as only that can be heard.
  void stop(SoundId id) override;
  // Alone, a recorded sound never ends by itself: it plays from play() until pause().
  bool playing(SoundId id) const override;
  void set_volume(SoundId id, float gain, int64_t fade_ms) override;
  void release(SoundId id) override;

  std::vector<AudioEventRecord> take_events();
  // Keeps at most about `count` events untaken (the oldest go first): in the browser
  // nothing may ever take them, and a long session must not grow without end.
  void keep_at_most(size_t count) { max_events_ = count; }

 private:
  struct Sound {
    std::string label;
    SoundMode mode = SoundMode::whole;
    bool started = false, paused = false;
  };
  AudioEventRecord& record(const char* event, SoundId id, const Sound& sound);

  Audio* heard_ = nullptr;
  const FrameClock* clock_ = nullptr;
  SoundId next_id_ = 1;
  std::map<SoundId, Sound> sounds_;
  std::vector<AudioEventRecord> events_;
  size_t max_events_ = SIZE_MAX;
};

}  // namespace px
