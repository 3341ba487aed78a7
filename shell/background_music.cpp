#include "shell/background_music.h"

namespace pondrix {

namespace {

px::SoundId load_track(App& app, px::SoundMode mode) {
  auto file = app.platform.files().path(px::Root::resources, kMusicTrack);
  return app.platform.audio().load(file.string(), kMusicTrack, mode);
}

void set_music_volume(App& app, float gain, int64_t fade_ms) {
  auto& audio = app.platform.audio();
  if (app.state.sd1) audio.set_volume(*app.state.sd1, gain, fade_ms);
  if (app.state.sd2) audio.set_volume(*app.state.sd2, gain, fade_ms);
}

}  // namespace

void load_launch_music(App& app) {
  app.state.sd1 = load_track(app, px::SoundMode::whole);
}

void start_music_restart_timer(App& app) {
  app.state.tmr_sound =
      app.platform.app_timers().every(kMusicRestartMs, [&app] { restart_music(app); });
}

void restart_music(App& app) {
  auto& audio = app.platform.audio();
  // The track is no longer than the period, so what plays now is its last moment (or a
  // run that a slow device fell behind with): it is stopped, so that the music never
  // plays twice and `sd1` and `sd2` are all there is for the mute to pause.
  if (app.state.sd1) audio.stop(*app.state.sd1);
  if (app.state.sd2) {
    audio.stop(*app.state.sd2);
    audio.release(*app.state.sd2);
  }
  app.state.sd2 = load_track(app, px::SoundMode::stream);
  // A restart while a page is read aloud comes in lowered as well.
  if (*app.voices_over_music > 0) audio.set_volume(*app.state.sd2, kMusicUnderVoice, 0);
  audio.play(*app.state.sd2);
}

void pause_music(App& app) {
  auto& audio = app.platform.audio();
  if (app.state.sd1) audio.pause(*app.state.sd1);
  if (app.state.sd2) audio.pause(*app.state.sd2);
  if (app.state.tmr_sound) app.platform.app_timers().pause(*app.state.tmr_sound);
}

void resume_music(App& app) {
  auto& audio = app.platform.audio();
  if (app.state.sd1) audio.resume(*app.state.sd1);
  if (app.state.sd2) audio.resume(*app.state.sd2);
  if (app.state.tmr_sound) app.platform.app_timers().resume(*app.state.tmr_sound);
}

MusicUnderVoice::MusicUnderVoice(App& app) : app_(app), voices_(app.voices_over_music) {
  if ((*app.voices_over_music)++ == 0) set_music_volume(app, kMusicUnderVoice, kMusicLowersMs);
}

MusicUnderVoice::~MusicUnderVoice() {
  const auto voices = voices_.lock();
  if (voices && --*voices == 0) set_music_volume(app_, 1, kMusicComesBackMs);
}

}  // namespace pondrix
