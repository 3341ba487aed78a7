#pragma once
// Sounds on SDL2_mixer. Every sound, whole or stream, is decoded into a chunk and
// played on a channel of its own: the mixer's single music stream would let one
// stream cut another off. Channels are added when all are taken. Voices (narration)
// have channel 0 to themselves: a voice ends the voice before it and nothing else. A file is
// decoded once and shared by every sound loaded from it. Without an audio device everything is
// accepted and nothing is heard.
//
// Decoding runs on a thread of its own, so that loading the music whole (a fifth of a
// second of MP3 decoding) does not hold up the first frame: a sound played before its
// decoding is done starts as soon as it is, from the beginning, as pump() or any later
// call finds it ready. Asking whether a sound is playing waits for its decoding.
//
// A sound's volume is its channel's, set again whenever it starts; a fade moves it on at
// every pump(), by the time pump() is given.

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"

struct Mix_Chunk;

namespace px {

class MixerAudio : public Audio {
 public:
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool has_device() const { return open_; }

  SoundId load(const std::string& file, const std::string& label, SoundMode mode) override;
  void play(SoundId id) override;
  void pause(SoundId id) override;
  void resume(SoundId id) override;
  void stop(SoundId id) override;
  bool playing(SoundId id) const override;
  void set_volume(SoundId id, float gain, int64_t fade_ms) override;
  void release(SoundId id) override;
  // Starts the sounds whose decoding has finished and that were played meanwhile, and moves
  // the fades on to `now_ms` (the loop's clock; a fade set now starts from the last pump).
  void pump(int64_t now_ms);

 private:
  using Decoding = std::shared_future<std::shared_ptr<Mix_Chunk>>;
  struct Sound {
    std::shared_ptr<Mix_Chunk> chunk;  // null when the file could not be decoded
    std::string file;
    std::optional<Decoding> decoding;  // until the chunk is known
    bool wanted = false;               // played while decoding
    bool paused = false;               // and paused since
    int channel = -1;                  // the channel it last played on
    SoundMode mode = SoundMode::whole;
    // Its volume fades from `from` to `to` over [fade_start, fade_start + fade_ms).
    float from = 1, to = 1;
    int64_t fade_start = 0, fade_ms = 0;
  };
  Decoding decode(const std::string& file);
  // Takes the sound's chunk once decoded (waiting for it when `wait`), and starts it
  // if it was played meanwhile.
  void settle(SoundId id, Sound& sound, bool wait);
  void settle_all();
  void start(SoundId id, Sound& sound);
  int free_channel();
  // The channel the sound is on, if it still owns it.
  int channel_of(SoundId id) const;
  float volume_now(const Sound& sound) const;
  void apply_volume(SoundId id, const Sound& sound);

  bool open_ = false;
  SoundId next_id_ = 1;
  int64_t now_ms_ = 0;  // as the last pump() said
  std::map<SoundId, Sound> sounds_;
  std::map<std::string, std::weak_ptr<Mix_Chunk>> decoded_;
  std::map<std::string, Decoding> decoding_;  // by file, until a sound takes the chunk
  std::map<int, SoundId> channel_owner_;
};

}  // namespace px
