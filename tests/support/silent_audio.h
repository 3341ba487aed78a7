#pragma once
// Audio that plays nothing but keeps what it was asked, for platform tests that need
// an Audio and are not about sound.

#include <map>
#include <string>

#include "platform/audio.h"

namespace px::test {

class SilentAudio : public Audio {
 public:
  SoundId load(const std::string&, const std::string& label, SoundMode) override {
    labels_[next_] = label;
    return next_++;
  }
  void play(SoundId id) override { playing_[id] = true; }
  void pause(SoundId id) override { playing_[id] = false; }
  void resume(SoundId id) override { playing_[id] = true; }
  void stop(SoundId id) override { playing_[id] = false; }
  bool playing(SoundId id) const override {
    auto it = playing_.find(id);
    return it != playing_.end() && it->second;
  }
  void set_volume(SoundId, float, int64_t) override {}
  void release(SoundId id) override { playing_.erase(id); }

 private:
  SoundId next_ = 1;
  std::map<SoundId, std::string> labels_;
  std::map<SoundId, bool> playing_;
};

}  // namespace px::test
