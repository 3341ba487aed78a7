#pragma once
// Sounds on SDL2_mixer. Every sound, whole or stream, is decoded into a chunk and
// played on a channel of its own: the mixer's single music stream would let one
// stream cut another off. Channels are added when all are taken. A file is decoded
// once and shared by every sound loaded from it. Without an audio device everything
// is accepted and nothing is heard.

#include <map>
#include <memory>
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
  void release(SoundId id) override;

 private:
  struct Sound {
    std::shared_ptr<Mix_Chunk> chunk;  // null when the file could not be decoded
    int channel = -1;                  // the channel it last played on
  };
  std::shared_ptr<Mix_Chunk> decode(const std::string& file);
  int free_channel();
  // The channel the sound is on, if it still owns it.
  int channel_of(SoundId id) const;

  bool open_ = false;
  SoundId next_id_ = 1;
  std::map<SoundId, Sound> sounds_;
  std::map<std::string, std::weak_ptr<Mix_Chunk>> decoded_;
  std::map<int, SoundId> channel_owner_;
};

}  // namespace px
