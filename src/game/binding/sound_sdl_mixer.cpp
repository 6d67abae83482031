// The mixer interface on SDL_mixer 1.2.
#include "game/binding/sound_mixer.h"
#include "file/file_bytes.h"
#include "file/file_limits.h"

#include <cerrno>
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace {

// SDL_mixer's notifications carry no user data: the listener they reach is
// kept here, the one place that needs it.
std::atomic<MixerListener *> listener{nullptr};

void onChannelFinished(int channel) {
  if (MixerListener *l = listener.load())
    l->channelFinished(channel);
}

void onMusicFinished() {
  if (MixerListener *l = listener.load())
    l->musicFinished();
}

class SdlMixer : public MixerApi {
public:
  bool openAudio(int frequency, int chunkSize) override {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "Couldn't start SDL audio: %s\n", SDL_GetError());
      return false;
    }
    if (Mix_OpenAudio(frequency, AUDIO_S16LSB, 2, chunkSize) == 0)
      return true;
    std::fprintf(stderr, "Couldn't open audio at %d Hz: %s\n", frequency, Mix_GetError());
    return false;
  }
  void closeAudio() override { Mix_CloseAudio(); }
  int allocateChannels(int count) override { return Mix_AllocateChannels(count); }
  void setListener(MixerListener *l) override {
    listener = l;
    Mix_ChannelFinished(l != nullptr ? onChannelFinished : nullptr);
    Mix_HookMusicFinished(l != nullptr ? onMusicFinished : nullptr);
  }

  // SDL_mixer reads the files itself: a pipe in their place would block it
  // and a device never end, so only regular files within their limits are
  // passed.
  static bool passable(const char *what, const char *path, size_t limit) {
    FileReadStatus status = checkRegularFile(path, limit);
    if (status == FILE_READ_OK)
      return true;
    int error = errno;
    std::fprintf(stderr, "Can't open %s file %s: it %s\n", what, path ? path : "(none)",
                 fileReadProblem(status, limit, error).c_str());
    return false;
  }

  Mix_Chunk *loadWav(const char *path) override {
    if (!passable("sound", path, SOUND_FILE_MAX_BYTES))
      return nullptr;
    Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
    if (chunk == nullptr)
      std::fprintf(stderr, "Can't open sound file %s: %s\n", path, Mix_GetError());
    return chunk;
  }
  void freeChunk(Mix_Chunk *chunk) override { Mix_FreeChunk(chunk); }
  void setChunkVolume(Mix_Chunk *chunk, int volume) override { Mix_VolumeChunk(chunk, volume); }
  bool playChannel(int channel, Mix_Chunk *chunk) override {
    return Mix_PlayChannelTimed(channel, chunk, 0, -1) != -1;
  }

  // The file the music is read from stays the game's, closed when the
  // music is freed or could not be read: SDL_mixer 1.2, given the file,
  // leaves it open when it cannot tell the music's kind (a file shorter
  // than a kind's mark).
  Mix_Music *loadMusic(const char *path) override {
    if (!passable("music", path, MUSIC_FILE_MAX_BYTES))
      return nullptr;
    SDL_RWops *file = SDL_RWFromFile(path, "rb");
    Mix_Music *music = file != nullptr ? Mix_LoadMUSType_RW(file, MUS_NONE, 0) : nullptr;
    if (music == nullptr) {
      std::fprintf(stderr, "Can't open music file %s: %s\n", path, Mix_GetError());
      if (file != nullptr)
        SDL_RWclose(file);
      return nullptr;
    }
    musicFiles[music] = file;
    return music;
  }
  void freeMusic(Mix_Music *music) override {
    Mix_FreeMusic(music);
    auto read = musicFiles.find(music);
    if (read != musicFiles.end()) {
      SDL_RWclose(read->second);
      musicFiles.erase(read);
    }
  }
  void fadeInMusic(Mix_Music *music, int loops, int ms) override { Mix_FadeInMusic(music, loops, ms); }
  void fadeOutMusic(int ms) override { Mix_FadeOutMusic(ms); }
  void haltMusic() override { Mix_HaltMusic(); }
  void rewindMusic() override { Mix_RewindMusic(); }
  bool musicPlaying() override { return Mix_PlayingMusic() != 0; }
  void setMusicVolume(int volume) override { Mix_VolumeMusic(volume); }
  void delay(int ms) override { SDL_Delay(static_cast<Uint32>(ms)); }

private:
  std::map<Mix_Music *, SDL_RWops *> musicFiles;
};

}  // namespace

MixerApi &sdlMixer() {
  static SdlMixer mixer;
  return mixer;
}
