// The few SDL_mixer operations the sound manager uses, behind a narrow
// interface: the real one calls SDL_mixer, the tests record. Chunks and
// music are SDL_mixer's own objects, passed through untouched.
#ifndef QUORVEL_GAME_SOUND_MIXER_H
#define QUORVEL_GAME_SOUND_MIXER_H

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;

// Told by the mixer, on its audio thread, that a channel or the music has
// finished. Nothing here may call back into the mixer.
class MixerListener {
public:
  virtual ~MixerListener() = default;
  virtual void channelFinished(int channel) = 0;
  virtual void musicFinished() = 0;
};

class MixerApi {
public:
  virtual ~MixerApi() = default;

  // Signed 16-bit little-endian stereo at frequency; false when the device
  // cannot be opened.
  virtual bool openAudio(int frequency, int chunkSize) = 0;
  virtual void closeAudio() = 0;
  // The number of mixing channels now allocated.
  virtual int allocateChannels(int count) = 0;
  // Registers listener for both finished notifications; null unhooks them.
  virtual void setListener(MixerListener *listener) = 0;

  virtual Mix_Chunk *loadWav(const char *path) = 0;
  virtual void freeChunk(Mix_Chunk *chunk) = 0;
  virtual void setChunkVolume(Mix_Chunk *chunk, int volume) = 0;
  // Plays chunk once on channel; false when it could not start.
  virtual bool playChannel(int channel, Mix_Chunk *chunk) = 0;

  virtual Mix_Music *loadMusic(const char *path) = 0;
  virtual void freeMusic(Mix_Music *music) = 0;
  virtual void fadeInMusic(Mix_Music *music, int loops, int ms) = 0;
  virtual void fadeOutMusic(int ms) = 0;
  virtual void haltMusic() = 0;
  virtual void rewindMusic() = 0;
  virtual bool musicPlaying() = 0;
  virtual void setMusicVolume(int volume) = 0;
  virtual void delay(int ms) = 0;
};

// SDL_mixer itself. Its notifications carry no user data, so the one
// listener is kept in that backend's file.
MixerApi &sdlMixer();

#endif
