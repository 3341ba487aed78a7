#pragma once
// The background music: the track played whole at launch (`sd1`) and, every 164 s,
// started over as a fresh stream (`sd2`) by the repeating restart timer (`tmr_sound`).
// Muting pauses all three; a paused timer keeps its remaining time, so no restart
// happens while the music is muted.

#include <cstdint>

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

}  // namespace pondrix
