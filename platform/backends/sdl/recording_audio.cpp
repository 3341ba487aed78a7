/*
 * Keeps a log of audio calls, beside the little state needed to answer them when no real player is
 * wrapped. A call goes first to the wrapped audio, if there is one, then updates the sound's flags
 * and appends an event. Ids that were not loaded here, or were released since, leave no event.
 * Events pile up until take_events() hands them over or the limit drops the older ones.
 */
#include "platform/backends/sdl/recording_audio.h"

#include <cstddef>

namespace px {

namespace {

const char* mode_name(SoundMode mode) {
  switch (mode) {
    case SoundMode::stream:
      return "stream";
    case SoundMode::voice:
      return "voice";
    case SoundMode::whole:
      break;
  }
  return "whole";
}

}  // namespace

// The reference returned points into events_, so it holds only until the next event is added;
// set_volume() fills in the gain and fade through it at once.
AudioEventRecord& RecordingAudio::record(const char* event, SoundId id, const Sound& sound) {
  // The older half goes at once, so that dropping costs little per event.
  if (events_.size() >= max_events_)
    events_.erase(events_.begin(),
                  events_.begin() + static_cast<std::ptrdiff_t>(events_.size() - max_events_ / 2));
  // With a limit of 100, the 101st event finds 100 kept, 50 are erased and this one becomes the
  // 51st.
  return events_.emplace_back(AudioEventRecord{clock_ != nullptr ? clock_->now_ms() : 0,
                                               event,
                                               id,
                                               sound.label,
                                               mode_name(sound.mode),
                                               {},
                                               0});
}

SoundId RecordingAudio::load(const std::string& file, const std::string& label, SoundMode mode) {
  // A wrapped player's own ids are kept, since later calls pass them back to it.
  SoundId id = heard_ != nullptr ? heard_->load(file, label, mode) : next_id_++;
  auto& sound = sounds_[id];
  sound.label = label;
  sound.mode = mode;
  record("load", id, sound);
  return id;
}

void RecordingAudio::play(SoundId id) {
  if (heard_ != nullptr) heard_->play(id);
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  it->second.started = true;
  it->second.paused = false;
  record("play", id, it->second);
}

void RecordingAudio::pause(SoundId id) {
  if (heard_ != nullptr) heard_->pause(id);
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  it->second.paused = true;
  record("pause", id, it->second);
}

void RecordingAudio::resume(SoundId id) {
  if (heard_ != nullptr) heard_->resume(id);
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  it->second.paused = false;
  record("resume", id, it->second);
}

void RecordingAudio::stop(SoundId id) {
  if (heard_ != nullptr) heard_->stop(id);
  auto it = sounds_.find(id);
  // A paused sound still counts as started, so stopping it is recorded; a second stop is not.
  if (it == sounds_.end() || !it->second.started) return;
  it->second.started = false;
  it->second.paused = false;
  record("stop", id, it->second);
}

bool RecordingAudio::playing(SoundId id) const {
  if (heard_ != nullptr) return heard_->playing(id);
  auto it = sounds_.find(id);
  return it != sounds_.end() && it->second.started && !it->second.paused;
}

void RecordingAudio::set_volume(SoundId id, float gain, int64_t fade_ms) {
  if (heard_ != nullptr) heard_->set_volume(id, gain, fade_ms);
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  AudioEventRecord& event = record("volume", id, it->second);
  event.gain = gain;
  event.fade_ms = fade_ms;
}

void RecordingAudio::release(SoundId id) {
  if (heard_ != nullptr) heard_->release(id);
  sounds_.erase(id);
}

std::vector<AudioEventRecord> RecordingAudio::take_events() {
  std::vector<AudioEventRecord> out;
  out.swap(events_);
  return out;
}

}  // namespace px
