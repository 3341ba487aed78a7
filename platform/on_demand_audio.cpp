/*
 * Keeps a record for each sound under an id of its own, separate from the id the device gives. The
 * playback calls write the record and pass on to the device only once `loaded` is set. load tries
 * to hand the sound over at once and pump tries again later, both through ready and arrive, which
 * replays the record. waiting_ counts records not yet loaded, so pump can return early when there
 * are none.
 */
#include "platform/on_demand_audio.h"

#include <filesystem>

namespace px {

namespace {

bool is_here(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

SoundId OnDemandAudio::load(const std::string& file, const std::string& label, SoundMode mode) {
  const SoundId id = next_++;
  Sound& sound = sounds_[id];
  sound.file = file;
  sound.label = label;
  sound.mode = mode;
  waiting_++;
  if (ready(sound)) arrive(sound);
  return id;
}

bool OnDemandAudio::ready(const Sound& sound) const {
  // A missing file that is not coming counts as ready too; otherwise its sound would wait forever.
  return device_ && (is_here(sound.file) || !on_its_way_(sound.file));
}

OnDemandAudio::Sound* OnDemandAudio::find(SoundId id) {
  auto it = sounds_.find(id);
  return it == sounds_.end() ? nullptr : &it->second;
}

void OnDemandAudio::play(SoundId id) {
  if (Sound* s = find(id)) {
    s->wanted = true;
    s->paused = false;
    // `loaded` is set only in arrive, which runs only with a device attached, so device_ needs no
    // test here.
    if (s->loaded) device_->play(*s->loaded);
  }
}

void OnDemandAudio::pause(SoundId id) {
  if (Sound* s = find(id)) {
    s->paused = true;
    if (s->loaded) device_->pause(*s->loaded);
  }
}

void OnDemandAudio::resume(SoundId id) {
  if (Sound* s = find(id)) {
    // `wanted` stays as it was: play, pause, resume before arrival starts the sound then, but
    // resume alone does not.
    s->paused = false;
    if (s->loaded) device_->resume(*s->loaded);
  }
}

void OnDemandAudio::stop(SoundId id) {
  if (Sound* s = find(id)) {
    s->wanted = false;
    if (s->loaded) device_->stop(*s->loaded);
  }
}

bool OnDemandAudio::playing(SoundId id) const {
  auto it = sounds_.find(id);
  return it != sounds_.end() && it->second.loaded && device_->playing(*it->second.loaded);
}

void OnDemandAudio::set_volume(SoundId id, float gain, int64_t fade_ms) {
  if (Sound* s = find(id)) {
    s->gain = gain;
    if (s->loaded) device_->set_volume(*s->loaded, gain, fade_ms);
  }
}

void OnDemandAudio::release(SoundId id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  // arrive has already taken a loaded sound off the count; one still waiting comes off here.
  if (it->second.loaded)
    device_->release(*it->second.loaded);
  else
    waiting_--;
  sounds_.erase(it);
}

void OnDemandAudio::arrive(Sound& sound) {
  sound.loaded = device_->load(sound.file, sound.label, sound.mode);
  waiting_--;
  // Set before play, so the sound does not begin at the wrong volume; a fade asked for while
  // waiting is not replayed.
  if (sound.gain != 1) device_->set_volume(*sound.loaded, sound.gain, 0);
  if (!sound.wanted) return;
  device_->play(*sound.loaded);
  if (sound.paused) device_->pause(*sound.loaded);
}

void OnDemandAudio::pump() {
  if (waiting_ == 0 || !device_) return;
  for (auto& [id, sound] : sounds_)
    if (!sound.loaded && ready(sound)) arrive(sound);
}

}  // namespace px
