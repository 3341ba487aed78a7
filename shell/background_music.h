#pragma once
// The background music: the track played whole at launch (`sd1`) and, every 164 s,
// started over as a fresh stream (`sd2`) by the repeating restart timer (`tmr_sound`).
// Muting pauses all three; a paused timer keeps its remaining time, so no restart
// happens while the music is muted. While a page is read aloud the music plays 12 dB
// lower, so that the voice stands out over it, and it comes back within 300 ms after the
// last word.

#include <cstdint>
#include <memory>

#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kMusicTrack = "music/BG_Music.mp3";
inline constexpr int64_t kMusicRestartMs = 164000;

// Loads the track whole into `sd1` (the launch's start value of the field).
void load_launch_music(App& app);
// Starts the repeating restart timer into `tmr_sound`.
void start_music_restart_timer(App& app);
// One firing of the restart timer: the track afresh as a stream into `sd2`, played once.
void restart_music(App& app);

void pause_music(App& app);
void resume_music(App& app);

inline constexpr float kMusicUnderVoice = 0.25f;  // about -12 dB
inline constexpr int64_t kMusicLowersMs = 100;
inline constexpr int64_t kMusicComesBackMs = 300;

// Held while a page is read aloud: the music is lowered from the first one made until the
// last one is gone, however they overlap as screens change. One that goes after the app
// (its last screen ends after it) leaves the music alone.
class MusicUnderVoice {
 public:
  explicit MusicUnderVoice(App& app);
  ~MusicUnderVoice();
  MusicUnderVoice(const MusicUnderVoice&) = delete;
  MusicUnderVoice& operator=(const MusicUnderVoice&) = delete;

 private:
  App& app_;
  std::weak_ptr<int> voices_;  // the app's count, while the app is there
};

}  // namespace pondrix
