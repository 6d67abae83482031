#include "game/binding/sound_manager.h"

#include <algorithm>

SoundManager &SoundManager::instance() {
  static SoundManager *manager = new SoundManager(sdlMixer());
  return *manager;
}

SoundManager::SoundManager(MixerApi &m) : mixer(m) {}

SoundManager::~SoundManager() { close(); }

bool SoundManager::open(int frequency, int chunkSize, int channels) {
  if (isOpen)
    return true;
  if (!mixer.openAudio(frequency, chunkSize) && !mixer.openAudio(SOUND_FALLBACK_FREQUENCY, chunkSize))
    return false;
  int wanted = std::min(std::max(channels, 0), SOUND_CHANNEL_SLOTS);
  channelCount = std::min(std::max(mixer.allocateChannels(wanted), 0), SOUND_CHANNEL_SLOTS);
  freeChannels = channelCount;
  finishedChannels = 0;
  musicEnded = false;
  mixer.setListener(this);
  mixer.setMusicVolume(musicVolume);
  isOpen = 1;
  return true;
}

void SoundManager::releaseMusic(Mix_Music *&music) {
  if (music == nullptr)
    return;
  // Halted first: freeing a music that is fading out would wait for it.
  mixer.haltMusic();
  mixer.freeMusic(music);
  music = nullptr;
}

void SoundManager::close() {
  if (!isOpen)
    return;
  // Unhooked first: closing halts the channels, which would notify.
  mixer.setListener(nullptr);
  releaseMusic(currentMusic);
  releaseMusic(fadingMusic);
  for (Mix_Chunk *&slot : channelSounds)
    slot = nullptr;
  for (auto &entry : sounds)
    if (entry.second != nullptr)
      mixer.freeChunk(entry.second);
  sounds.clear();
  musicPaths.clear();
  mixer.closeAudio();
  finishedChannels = 0;
  musicEnded = false;
  freeChannels = 0;
  channelCount = 0;
  isOpen = 0;
}

void SoundManager::registerMusic(const char *path, int id) { musicPaths[id] = path != nullptr ? path : ""; }

Mix_Chunk *SoundManager::loadSound(const char *path, int id) {
  if (!isOpen || path == nullptr)
    return nullptr;
  auto old = sounds.find(id);
  if (old != sounds.end() && old->second != nullptr) {
    // Freeing the old effect halts the channels that play it, at once and
    // on this thread: their slots are free now, and what those halts
    // reported is already dealt with.
    uint32_t halted = 0;
    for (int i = 0; i < channelCount; ++i)
      if (channelSounds[i] == old->second) {
        channelSounds[i] = nullptr;
        ++freeChannels;
        halted |= uint32_t(1) << i;
      }
    mixer.freeChunk(old->second);
    finishedChannels.fetch_and(~halted);
  }
  Mix_Chunk *chunk = mixer.loadWav(path);
  sounds[id] = chunk;
  return chunk;
}

void SoundManager::playMusic(int id) {
  if (!isOpen)
    return;
  releaseMusic(fadingMusic);
  releaseMusic(currentMusic);
  musicEnded = false;
  auto path = musicPaths.find(id);
  currentMusic = mixer.loadMusic(path != musicPaths.end() ? path->second.c_str() : "");
  if (currentMusic != nullptr)
    mixer.fadeInMusic(currentMusic, -1, MUSIC_FADE_MS);
}

void SoundManager::stopMusic() {
  if (currentMusic == nullptr)
    return;
  // A second stop while the first still fades: the older one goes now.
  releaseMusic(fadingMusic);
  mixer.fadeOutMusic(MUSIC_FADE_MS);
  fadingMusic = currentMusic;
  currentMusic = nullptr;
}

void SoundManager::stopMusicAndWait() {
  if (currentMusic != nullptr) {
    stopMusic();
    mixer.delay(MUSIC_FADE_MS);
  }
  releaseMusic(fadingMusic);
}

void SoundManager::playSound(int id, int volume) {
  if (!isOpen || freeChannels <= 0)
    return;
  auto found = sounds.find(id);
  if (found == sounds.end() || found->second == nullptr)
    return;
  for (int i = 0; i < channelCount; ++i) {
    if (channelSounds[i] != nullptr)
      continue;
    mixer.setChunkVolume(found->second, volume);
    if (!mixer.playChannel(i, found->second))
      return;
    channelSounds[i] = found->second;
    --freeChannels;
    return;
  }
}

void SoundManager::setMusicVolume(int volume) {
  musicVolume = volume;
  mixer.setMusicVolume(volume);
}

void SoundManager::channelFinished(int channel) {
  if (channel >= 0 && channel < SOUND_CHANNEL_SLOTS)
    finishedChannels.fetch_or(uint32_t(1) << channel);
}

void SoundManager::musicFinished() { musicEnded = true; }

// A slot is freed once, however often its channel was reported.
void SoundManager::releaseFinishedChannels() {
  uint32_t done = finishedChannels.exchange(0);
  for (int i = 0; i < channelCount; ++i) {
    if ((done & (uint32_t(1) << i)) == 0 || channelSounds[i] == nullptr)
      continue;
    channelSounds[i] = nullptr;
    if (freeChannels < channelCount)
      ++freeChannels;
  }
}

void SoundManager::update() {
  if (!isOpen)
    return;
  releaseFinishedChannels();
  bool ended = musicEnded.exchange(false);
  // A finished fade leaves nothing playing: its music can go now.
  if (fadingMusic != nullptr && !mixer.musicPlaying())
    releaseMusic(fadingMusic);
  // The current music stopped by itself: it starts again.
  if (ended && currentMusic != nullptr && !mixer.musicPlaying()) {
    mixer.rewindMusic();
    mixer.fadeInMusic(currentMusic, 1, MUSIC_FADE_MS);
  }
}
