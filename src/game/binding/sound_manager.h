// The game's sound over SDL_mixer: opens the audio device, keeps effects
// and music paths under integer ids, plays an effect on a free mixing
// channel and starts, loops and stops the music.
//
// SDL_mixer tells of a finished channel or music on its audio thread, where
// no mixer function may be called: those notifications are only recorded,
// and update(), called once a frame by the main loop, frees the channel
// slots and restarts the music. Every slot and count is therefore changed
// on the main thread alone.
#ifndef QUORVEL_GAME_SOUND_MANAGER_H
#define QUORVEL_GAME_SOUND_MANAGER_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "game/binding/sound_mixer.h"
#include "game/rules/sound_player.h"

const int SOUND_CHANNEL_SLOTS = 32;
const int MUSIC_FADE_MS = 1000;
const int SOUND_FALLBACK_FREQUENCY = 22050;
const int SOUND_VOLUME_MAX = 128;

class SoundManager : public SoundPlayer, private MixerListener {
public:
  // The one sound manager of the program, on SDL_mixer: made at the first
  // call and never destroyed (the mixer may still notify it at exit).
  static SoundManager &instance();

  explicit SoundManager(MixerApi &mixer);
  ~SoundManager() override;
  SoundManager(const SoundManager &) = delete;
  SoundManager &operator=(const SoundManager &) = delete;

  // Opens the device at frequency, else at 22050 Hz, with channels mixing
  // channels (at most SOUND_CHANNEL_SLOTS); false when neither opens, and
  // every later call then does nothing.
  bool open(int frequency, int chunkSize, int channels);
  // Frees the music and every effect and closes the device; nothing when
  // closed.
  void close();

  void registerMusic(const char *path, int id);
  // Loads the effect under id (replacing an earlier one); null when it
  // could not be loaded or the device is closed.
  Mix_Chunk *loadSound(const char *path, int id);

  void playMusic(int id) override;
  void stopMusic() override;
  // The shutdown form of stopMusic: waits for the fade, then frees the
  // music. Only the exit may block the program like this.
  void stopMusicAndWait();
  // On the first free channel; nothing when none is free or the effect
  // did not load.
  void playSound(int id, int volume) override;
  void setSoundVolume(int volume) { soundVolume = volume; }
  void setMusicVolume(int volume);

  // Once a frame: acts on what the mixer recorded since the last call.
  void update();

  int isOpen = 0;
  std::map<int, Mix_Chunk *> sounds;
  std::map<int, std::string> musicPaths;
  Mix_Music *currentMusic = nullptr;
  Mix_Music *fadingMusic = nullptr;  // stopped, fading out until it ends
  Mix_Chunk *channelSounds[SOUND_CHANNEL_SLOTS] = {};
  int channelCount = 0;
  int freeChannels = 0;
  int soundVolume = SOUND_VOLUME_MAX;
  int musicVolume = SOUND_VOLUME_MAX;

private:
  // Audio thread: record only.
  void channelFinished(int channel) override;
  void musicFinished() override;

  void releaseFinishedChannels();
  void releaseMusic(Mix_Music *&music);

  MixerApi &mixer;
  std::atomic<uint32_t> finishedChannels{0};  // one bit per channel
  std::atomic<bool> musicEnded{false};
};

#endif
