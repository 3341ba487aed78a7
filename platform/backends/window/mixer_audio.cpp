/*
 * Plays decoded sounds on mixer channels and tracks which sound last took each one. play() notes
 * the pairing twice, in the sound and in channel_owner_, and the other calls go through
 * channel_of(), which accepts a channel only when both agree. load() gives out an id even with no
 * device or an undecodable file; such a sound has no chunk, so play() ignores it.
 */
#include "platform/backends/window/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace px {

namespace {
constexpr int kStartChannels = 8;
}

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
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  sounds_.clear();  // frees the chunks while the device is still open
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<Mix_Chunk> MixerAudio::decode(const std::string& file) {
  // The map holds weak pointers: once the last sound using a file is released, its entry has
  // expired and the file is decoded again. A failed decode leaves an empty entry, so the next load
  // tries again.
  if (auto known = decoded_[file].lock()) return known;
  // The file is opened and closed here: the mixer does not close it on every failure.
  SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
  Mix_Chunk* chunk = in ? Mix_LoadWAV_RW(in, 0) : nullptr;
  if (in) SDL_RWclose(in);
  if (!chunk) {
    SDL_Log("sound %s not loaded: %s", file.c_str(), Mix_GetError());
    return nullptr;
  }
  std::shared_ptr<Mix_Chunk> shared(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
  decoded_[file] = shared;
  return shared;
}

SoundId MixerAudio::load(const std::string& file, const std::string& label, SoundMode mode) {
  SoundId id = next_id_++;
  sounds_[id].chunk = open_ ? decode(file) : nullptr;
  return id;
}

int MixerAudio::free_channel() {
  int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ch++)
    if (!Mix_Playing(ch)) return ch;
  // With all 8 channels taken, the count becomes 16 and channel 8, the first new one, is returned.
  // Paused channels count as playing, so a paused sound keeps its place.
  Mix_AllocateChannels(count * 2);
  return count;
}

int MixerAudio::channel_of(SoundId id) const {
  auto it = sounds_.find(id);
  if (it == sounds_.end() || it->second.channel < 0) return -1;
  // If sound 1 ended on channel 0 and sound 2 then took it, the owner is 2: sound 1 gets -1, and
  // stopping it leaves sound 2 playing.
  auto owner = channel_owner_.find(it->second.channel);
  return owner != channel_owner_.end() && owner->second == id ? it->second.channel : -1;
}

void MixerAudio::play(SoundId id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end() || !it->second.chunk) return;
  // Playing again starts over on the same channel; otherwise take a free one.
  int ch = channel_of(id);
  if (ch >= 0) Mix_HaltChannel(ch);
  if (ch < 0) ch = free_channel();
  ch = Mix_PlayChannel(ch, it->second.chunk.get(), 0);
  if (ch < 0) return;
  it->second.channel = ch;
  channel_owner_[ch] = id;
}

void MixerAudio::pause(SoundId id) {
  int ch = channel_of(id);
  if (ch >= 0 && Mix_Playing(ch)) Mix_Pause(ch);
}

void MixerAudio::resume(SoundId id) {
  int ch = channel_of(id);
  if (ch >= 0 && Mix_Paused(ch)) Mix_Resume(ch);
}

void MixerAudio::stop(SoundId id) {
  int ch = channel_of(id);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channel_owner_.erase(ch);
}

bool MixerAudio::playing(SoundId id) const {
  int ch = channel_of(id);
  // Mix_Playing is also true for a paused channel, hence the second test.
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
