#pragma once
// Sounds: load a file whole or as a stream, play it once on a free channel, pause and
// resume it, set how loud it plays. Any number of sounds and streams play at the same time;
// one never cuts another off. A page's narration is a voice: a stream on a channel of its own,
// which holds one voice at a time, so a new voice ends the one before it.

#include <cstdint>
#include <optional>
#include <string>

namespace px {

using SoundId = int64_t;
enum class SoundMode { whole, stream, voice };

class Audio {
 public:
  virtual ~Audio() = default;
  // `file` is a full path; `label` the resource path as the app named it. A sound that
  // cannot be loaded (or no audio device) still gets an id, so the app works on silent.
  virtual SoundId load(const std::string& file, const std::string& label, SoundMode mode) = 0;
  virtual void play(SoundId id) = 0;  // once, from the beginning
  virtual void pause(SoundId id) = 0;
  virtual void resume(SoundId id) = 0;
  // Ends the sound's playing or paused run; it stays loaded and can be played again.
  virtual void stop(SoundId id) = 0;
  virtual bool playing(SoundId id) const = 0;
  // How loud the sound plays from now on, as a share of its own loudness (1 as loaded,
  // 0.25 about 12 dB below), reached from where it is over `fade_ms`; it stays so while the
  // sound pauses, resumes and plays again.
  virtual void set_volume(SoundId id, float gain, int64_t fade_ms) = 0;
  virtual void release(SoundId id) = 0;
};

}  // namespace px
