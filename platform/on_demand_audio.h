#pragma once
// Sounds whose files are still on their way (the browser fetches resources when first
// needed, platform/backends/web/resources_on_demand.h). Such a sound gets its id at
// once; what the app does with it meanwhile (play, pause, resume, stop) is kept, and
// once the file is here it is loaded and brought to that state (its volume too): the music starts
// when it arrives if it was meant to be playing. Sounds whose files are here, or are not on their
// way, go straight to the device. Until the device is attached, every sound waits in the same way
// (the browser opens it after the first frame: opening takes longer than a frame, and no sound is
// heard before the first touch anyway).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/audio.h"

namespace px {

class OnDemandAudio final : public Audio {
 public:
  // `on_its_way(file)`: whether a missing file (a full path) is coming.
  explicit OnDemandAudio(std::function<bool(const std::string&)> on_its_way)
      : on_its_way_(std::move(on_its_way)) {}

  // The device the sounds go to from now on; it must outlive this.
  void attach_device(Audio& device) { device_ = &device; }

  SoundId load(const std::string& file, const std::string& label, SoundMode mode) override;
  void play(SoundId id) override;
  void pause(SoundId id) override;
  void resume(SoundId id) override;
  void stop(SoundId id) override;
  bool playing(SoundId id) const override;
  void set_volume(SoundId id, float gain, int64_t fade_ms) override;
  void release(SoundId id) override;
  // Loads the sounds whose files have arrived, once the device is there; once a frame.
  void pump();

 private:
  struct Sound {
    std::optional<SoundId> loaded;  // the device's id, once the file and the device are here
    std::string file, label;
    SoundMode mode = SoundMode::whole;
    bool wanted = false;  // played and not stopped since
    bool paused = false;
    float gain = 1;  // as last set: the device takes it when the sound arrives
  };
  Sound* find(SoundId id);
  bool ready(const Sound& sound) const;
  void arrive(Sound& sound);

  Audio* device_ = nullptr;
  std::function<bool(const std::string&)> on_its_way_;
  std::map<SoundId, Sound> sounds_;
  SoundId next_ = 1;
  int waiting_ = 0;  // sounds not loaded on the device yet
};

}  // namespace px
