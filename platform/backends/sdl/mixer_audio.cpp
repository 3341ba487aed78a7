#include "platform/backends/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace px {

namespace {

constexpr int kStartChannels = 8;
constexpr int kVoiceChannel = 0;

std::shared_ptr<Mix_Chunk> decode_on_this_thread(const std::string& file) {
  // The file is opened and closed here: the mixer does not close it on every failure.
  SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
  Mix_Chunk* chunk = in ? Mix_LoadWAV_RW(in, 0) : nullptr;
  if (in) SDL_RWclose(in);
  if (!chunk) {
    SDL_Log("sound %s not loaded: %s", file.c_str(), Mix_GetError());
    return nullptr;
  }
  return std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
}

#if !defined(__EMSCRIPTEN__)
// Runs on a thread that SDL did not make: its error text, kept per thread, is freed
// here, as SDL frees it only for its own threads.
std::shared_ptr<Mix_Chunk> decode_file(const std::string& file) {
  auto chunk = decode_on_this_thread(file);
  SDL_TLSCleanup();
  return chunk;
}
#endif

int mixer_volume(float gain) {
  return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

bool is_ready(const std::shared_future<std::shared_ptr<Mix_Chunk>>& decoding) {
  return decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

MixerAudio::MixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("no audio: %s", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_Log("no audio device: %s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kStartChannels);
  // SDL picks its sample converters when the first conversion is built, without a lock:
  // two sounds decoding at once on their threads could find none there and fail ("No
  // conversion from source format to float available"). One built here, before any
  // decoding starts, picks them.
  SDL_AudioCVT conversion;
  SDL_BuildAudioCVT(&conversion, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Frees the chunks while the device is still open, once their decoding is done.
  sounds_.clear();
  decoding_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Decoding MixerAudio::decode(const std::string& file) {
  if (auto known = decoded_[file].lock()) {
    std::promise<std::shared_ptr<Mix_Chunk>> done;
    done.set_value(known);
    return done.get_future().share();
  }
  auto pending = decoding_.find(file);
  if (pending != decoding_.end()) return pending->second;
#if defined(__EMSCRIPTEN__)
  // The browser build has no threads: the sound is decoded here and now.
  std::promise<std::shared_ptr<Mix_Chunk>> done;
  done.set_value(decode_on_this_thread(file));
  Decoding started = done.get_future().share();
#else
  // Decoding reads only the device's format, which stays fixed while it is open.
  Decoding started = std::async(std::launch::async, decode_file, file).share();
#endif
  decoding_[file] = started;
  return started;
}

void MixerAudio::settle(SoundId id, Sound& sound, bool wait) {
  if (!sound.decoding || (!wait && !is_ready(*sound.decoding))) return;
  sound.chunk = sound.decoding->get();
  sound.decoding.reset();
  decoded_[sound.file] = sound.chunk;
  decoding_.erase(sound.file);
  if (!sound.wanted) return;
  sound.wanted = false;
  start(id, sound);
  if (sound.paused && sound.channel >= 0) Mix_Pause(sound.channel);
  sound.paused = false;
}

void MixerAudio::settle_all() {
  for (auto& [id, sound] : sounds_) settle(id, sound, false);
}

void MixerAudio::pump(int64_t now_ms) {
  now_ms_ = now_ms;
  settle_all();
  for (auto& [id, sound] : sounds_)
    if (sound.from != sound.to) apply_volume(id, sound);
}

float MixerAudio::volume_now(const Sound& sound) const {
  if (sound.fade_ms <= 0 || now_ms_ >= sound.fade_start + sound.fade_ms) return sound.to;
  const float done = static_cast<float>(now_ms_ - sound.fade_start) / sound.fade_ms;
  return sound.from + (sound.to - sound.from) * std::clamp(done, 0.0f, 1.0f);
}

void MixerAudio::apply_volume(SoundId id, const Sound& sound) {
  const int ch = channel_of(id);
  if (ch >= 0) Mix_Volume(ch, mixer_volume(volume_now(sound)));
}

void MixerAudio::set_volume(SoundId id, float gain, int64_t fade_ms) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  Sound& sound = it->second;
  sound.from = volume_now(sound);
  sound.to = std::clamp(gain, 0.0f, 1.0f);
  sound.fade_start = now_ms_;
  sound.fade_ms = fade_ms;
  if (fade_ms <= 0) sound.from = sound.to;
  apply_volume(id, sound);
}

SoundId MixerAudio::load(const std::string& file, const std::string& label, SoundMode mode) {
  SoundId id = next_id_++;
  Sound& sound = sounds_[id];
  sound.file = file;
  sound.mode = mode;
  if (open_) sound.decoding = decode(file);
  settle(id, sound, false);
  return id;
}

int MixerAudio::free_channel() {
  int count = Mix_AllocateChannels(-1);
  for (int ch = kVoiceChannel + 1; ch < count; ch++)
    if (!Mix_Playing(ch)) return ch;
  Mix_AllocateChannels(count * 2);
  return count;
}

int MixerAudio::channel_of(SoundId id) const {
  auto it = sounds_.find(id);
  if (it == sounds_.end() || it->second.channel < 0) return -1;
  auto owner = channel_owner_.find(it->second.channel);
  return owner != channel_owner_.end() && owner->second == id ? it->second.channel : -1;
}

void MixerAudio::start(SoundId id, Sound& sound) {
  if (!sound.chunk) return;
  // Playing again starts over on the same channel; otherwise take a free one.
  int ch = sound.mode == SoundMode::voice ? kVoiceChannel : channel_of(id);
  if (ch >= 0) Mix_HaltChannel(ch);
  if (ch < 0) ch = free_channel();
  // A channel keeps the volume of the sound before it: each sound starts at its own.
  Mix_Volume(ch, mixer_volume(volume_now(sound)));
  ch = Mix_PlayChannel(ch, sound.chunk.get(), 0);
  if (ch < 0) return;
  sound.channel = ch;
  channel_owner_[ch] = id;
}

void MixerAudio::play(SoundId id) {
  settle_all();
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  if (it->second.decoding) {
    it->second.wanted = true;
    it->second.paused = false;
    return;
  }
  start(id, it->second);
}

void MixerAudio::pause(SoundId id) {
  settle_all();
  auto it = sounds_.find(id);
  if (it != sounds_.end() && it->second.decoding && it->second.wanted) it->second.paused = true;
  int ch = channel_of(id);
  if (ch >= 0 && Mix_Playing(ch)) Mix_Pause(ch);
}

void MixerAudio::resume(SoundId id) {
  settle_all();
  auto it = sounds_.find(id);
  if (it != sounds_.end() && it->second.decoding) it->second.paused = false;
  int ch = channel_of(id);
  if (ch >= 0 && Mix_Paused(ch)) Mix_Resume(ch);
}

void MixerAudio::stop(SoundId id) {
  settle_all();
  // A sound stopped while it is still decoding does not start once it is ready.
  auto it = sounds_.find(id);
  if (it != sounds_.end() && it->second.decoding) it->second.wanted = false;
  int ch = channel_of(id);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channel_owner_.erase(ch);
}

bool MixerAudio::playing(SoundId id) const {
  // Whether a sound plays is known only once it is decoded: this waits for that.
  auto& self = const_cast<MixerAudio&>(*this);
  auto it = self.sounds_.find(id);
  if (it != self.sounds_.end()) self.settle(id, it->second, true);
  int ch = channel_of(id);
  return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

void MixerAudio::release(SoundId id) {
  int ch = channel_of(id);
  if (ch >= 0) {
    Mix_HaltChannel(ch);
    channel_owner_.erase(ch);
  }
  sounds_.erase(id);
}

}  // namespace px
