// The sound manager's bookkeeping against a recording mixer, and one round
// trip through SDL_mixer itself on the dummy audio driver.
#include "game/binding/sound_manager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Chunks and music are only addresses to the manager: the fake hands out
// addresses of its own bytes.
class FakeMixer : public MixerApi {
public:
  // The recorded calls as text, in order. Allocating channels, setting the listener, asking
  // whether music plays and delaying leave no entry, so exact comparisons of this list say nothing
  // about them.
  std::vector<std::string> calls;
  std::vector<int> refusedFrequencies;
  // Set by a fade in, cleared by a halt or by freeing the music. A fade out leaves it true, so a
  // test ends the fade itself by clearing it and sending musicFinished.
  bool playing = false;  // the music
  int channels = 0;
  MixerListener *listener = nullptr;
  char chunks[4] = {}, musics[4] = {};
  // Milliseconds asked for in total. Nothing sleeps, so a test can tell a blocking call from one
  // that returns at once.
  int delayed = 0;

  bool openAudio(int frequency, int) override {
    calls.push_back("open " + std::to_string(frequency));
    for (int f : refusedFrequencies)
      if (f == frequency)
        return false;
    return true;
  }
  void closeAudio() override { calls.push_back("close"); }
  int allocateChannels(int count) override { return channels = count; }
  void setListener(MixerListener *l) override { listener = l; }
  Mix_Chunk *loadWav(const char *path) override {
    calls.push_back(std::string("wav ") + path);
    // Each load that succeeds returns the same address, so a test can tell loaded from not loaded
    // but not one effect from another.
    return std::string(path) == "missing" ? nullptr : reinterpret_cast<Mix_Chunk *>(&chunks[0]);
  }
  void freeChunk(Mix_Chunk *) override { calls.push_back("free chunk"); }
  void setChunkVolume(Mix_Chunk *, int volume) override {
    calls.push_back("volume " + std::to_string(volume));
  }
  bool playChannel(int channel, Mix_Chunk *) override {
    calls.push_back("play " + std::to_string(channel));
    return true;
  }
  Mix_Music *loadMusic(const char *path) override {
    calls.push_back(std::string("mus ") + path);
    return *path ? reinterpret_cast<Mix_Music *>(&musics[0]) : nullptr;
  }
  void freeMusic(Mix_Music *) override {
    calls.push_back("free music");
    playing = false;
  }
  void fadeInMusic(Mix_Music *, int loops, int) override {
    calls.push_back("fade in " + std::to_string(loops));
    playing = true;
  }
  void fadeOutMusic(int) override { calls.push_back("fade out"); }
  void haltMusic() override {
    calls.push_back("halt");
    playing = false;
  }
  void rewindMusic() override { calls.push_back("rewind"); }
  bool musicPlaying() override { return playing; }
  void setMusicVolume(int volume) override { calls.push_back("music volume " + std::to_string(volume)); }
  void delay(int ms) override { delayed += ms; }

  bool called(const std::string &what) const {
    for (const std::string &c : calls)
      if (c == what)
        return true;
    return false;
  }
};

struct Sound : ::testing::Test {
  // Declared before the manager that refers to it, so it is built first and destroyed last.
  FakeMixer mixer;
  SoundManager sound{mixer};

  void openWithEffect(int channels) {
    ASSERT_TRUE(sound.open(44100, 4096, channels));
    ASSERT_NE(sound.loadSound("dice.wav", 0), nullptr);
    // Drops the entries from opening and loading, so that a test compares only what it causes
    // itself.
    mixer.calls.clear();
  }
};

TEST_F(Sound, AnEffectPlaysOnlyOnAFreeChannelAndTheMainLoopFreesIt) {
  openWithEffect(2);
  sound.playSound(0, 100);
  sound.playSound(0, 100);
  sound.playSound(0, 100);  // both channels busy: dropped
  // The volume is set before each play, and the dropped third call leaves no trace, not even a
  // volume change.
  EXPECT_EQ(mixer.calls, (std::vector<std::string>{"volume 100", "play 0", "volume 100", "play 1"}));
  EXPECT_EQ(sound.freeChannels, 0);

  // The audio thread's notice changes nothing until the main loop runs.
  mixer.calls.clear();
  mixer.listener->channelFinished(1);
  EXPECT_TRUE(mixer.calls.empty());
  EXPECT_EQ(sound.freeChannels, 0);
  // Channel 1 has finished, but its slot is still taken until update handles the notice, so this
  // effect is dropped too.
  sound.playSound(0, 100);
  EXPECT_TRUE(mixer.calls.empty());
  sound.update();
  EXPECT_EQ(sound.freeChannels, 1);
  EXPECT_EQ(sound.channelSounds[1], nullptr);
  sound.playSound(0, 80);
  // Channel 0 never finished, so the effect has to land on channel 1.
  EXPECT_TRUE(mixer.called("play 1"));
  EXPECT_TRUE(mixer.called("volume 80"));
}

TEST_F(Sound, TheFreeCountNeverExceedsTheChannelCount) {
  openWithEffect(2);
  // Takes channel 0, so one of two is free. Of the notices below only the first for 0 gives a
  // channel back; counting the repeat or the idle channel 1 as well would bring the count to 3 or
  // more.
  sound.playSound(0, 100);
  // Reported twice, reported for an idle channel, out of range.
  for (int channel : {0, 0, 1, -1, 31, 40})
    mixer.listener->channelFinished(channel);
  sound.update();
  // The slot was emptied by the update before, so this late notice must add nothing.
  mixer.listener->channelFinished(0);
  sound.update();
  EXPECT_EQ(sound.freeChannels, 2);
  EXPECT_EQ(sound.channelCount, 2);
  // More channels than there are slots are not allocated.
  FakeMixer wide;
  SoundManager many(wide);
  // The fake grants whatever count it is asked for, so the limit checked here is the manager's
  // own.
  many.open(44100, 4096, 100);
  EXPECT_EQ(many.channelCount, SOUND_CHANNEL_SLOTS);
  EXPECT_EQ(many.freeChannels, SOUND_CHANNEL_SLOTS);
}

// Notices from another thread while the main thread plays and updates:
// the counts stay consistent with the slots at every update.
TEST_F(Sound, NoticesFromTheAudioThreadKeepTheCountsConsistent) {
  openWithEffect(4);
  std::atomic<bool> done{false};
  // Read before the thread starts, so the thread never touches the fixture's fields. The fake's
  // call list has no lock and relies on channelFinished making no recorded mixer call.
  MixerListener *audio = mixer.listener;
  std::thread notifier([&] {
    // The values run from 0 to 4: the four real channels, busy or idle, and one past the end.
    for (int i = 0; !done; ++i)
      audio->channelFinished(i % 5);
  });
  for (int frame = 0; frame < 20000; ++frame) {
    sound.playSound(0, 100);
    sound.update();
    // Counted afresh from the slots and compared with the running count: with 4 channels and 3
    // slots taken, freeChannels must be 1.
    int taken = 0;
    for (int i = 0; i < sound.channelCount; ++i)
      taken += sound.channelSounds[i] != nullptr;
    ASSERT_EQ(sound.freeChannels, sound.channelCount - taken);
    ASSERT_GE(sound.freeChannels, 0);
  }
  // The thread loops until it sees this, so it has to come before the join.
  done = true;
  notifier.join();
}

TEST_F(Sound, AnEffectThatDidNotLoadTakesNoChannel) {
  ASSERT_TRUE(sound.open(44100, 4096, 2));
  EXPECT_EQ(sound.loadSound("missing", 0), nullptr);
  sound.playSound(0, 100);
  // Slot 0 holds a failed load and slot 7 was never filled; both must return before a channel is
  // taken.
  sound.playSound(7, 100);  // never registered
  EXPECT_EQ(sound.freeChannels, 2);
  EXPECT_FALSE(mixer.called("play 0"));
}

TEST_F(Sound, MusicLoopsFadesOutWithoutBlockingAndRestartsWhenItEnds) {
  ASSERT_TRUE(sound.open(44100, 4096, 2));
  sound.registerMusic("music.mod", MUSIC_MAIN);
  sound.playMusic(MUSIC_MAIN);
  EXPECT_TRUE(mixer.called("mus music.mod"));
  // For SDL_mixer -1 loops means playing without end.
  EXPECT_TRUE(mixer.called("fade in -1"));

  // The music stopped by something else: the main loop starts it again.
  mixer.calls.clear();
  // The fake does not link the two, so the test changes the playing state and sends the notice, as
  // a real end of music would bring both.
  mixer.playing = false;
  mixer.listener->musicFinished();
  EXPECT_TRUE(mixer.calls.empty());
  sound.update();
  EXPECT_EQ(mixer.calls, (std::vector<std::string>{"rewind", "fade in 1"}));

  // Turned off in the options: the fade runs on, nobody waits.
  mixer.calls.clear();
  sound.stopMusic();
  EXPECT_EQ(mixer.delayed, 0);
  // The music stops being the current one at once, but it is freed only by a later update, when
  // the fade is over.
  EXPECT_EQ(sound.currentMusic, nullptr);
  sound.update();
  // SDL_mixer's Mix_FreeMusic waits for a running fade, so freeing here would block the main loop.
  EXPECT_FALSE(mixer.called("free music"));  // still fading
  mixer.playing = false;
  mixer.listener->musicFinished();
  sound.update();
  EXPECT_TRUE(mixer.called("free music"));
  EXPECT_FALSE(mixer.called("rewind"));  // a stopped music is not restarted
  EXPECT_EQ(sound.fadingMusic, nullptr);

  // On again while a fade still runs: the old music goes at once.
  sound.playMusic(MUSIC_MAIN);
  sound.stopMusic();
  mixer.calls.clear();
  sound.playMusic(MUSIC_MAIN);
  // The halt comes first: it cuts the fade short, so the old music can be freed without a wait.
  EXPECT_EQ(mixer.calls.front(), "halt");
  EXPECT_EQ(sound.fadingMusic, nullptr);
  EXPECT_NE(sound.currentMusic, nullptr);
  EXPECT_EQ(mixer.delayed, 0);
}

TEST_F(Sound, OnlyTheShutdownWaitsForTheFade) {
  ASSERT_TRUE(sound.open(44100, 4096, 2));
  sound.registerMusic("music.mod", MUSIC_MAIN);
  sound.playMusic(MUSIC_MAIN);
  sound.stopMusicAndWait();
  // The fake's delay does not end the fade, so the music still counts as playing when the wait is
  // over, and it must be freed all the same.
  EXPECT_EQ(mixer.delayed, MUSIC_FADE_MS);
  EXPECT_TRUE(mixer.called("free music"));
  EXPECT_EQ(sound.currentMusic, nullptr);
  sound.stopMusicAndWait();  // nothing left: no second wait
  EXPECT_EQ(mixer.delayed, MUSIC_FADE_MS);
}

TEST_F(Sound, NoDeviceAtEitherFrequencyMakesEveryCallDoNothing) {
  mixer.refusedFrequencies = {44100, 22050};
  EXPECT_FALSE(sound.open(44100, 4096, 2));
  // The requested frequency is tried first, then 22050; open fails only after both are refused.
  EXPECT_EQ(mixer.calls, (std::vector<std::string>{"open 44100", "open 22050"}));
  mixer.calls.clear();
  sound.registerMusic("music.mod", 0);
  EXPECT_EQ(sound.loadSound("dice.wav", 0), nullptr);
  sound.playMusic(0);
  sound.playSound(0, 100);
  sound.stopMusic();
  sound.update();
  sound.close();
  // This covers close as well: audio that never opened must not be closed.
  EXPECT_TRUE(mixer.calls.empty());
}

TEST_F(Sound, CloseFreesEverythingOnceAndUnhooksFirst) {
  mixer.refusedFrequencies = {44100};
  ASSERT_TRUE(sound.open(44100, 4096, 2));  // at 22050
  sound.loadSound("dice.wav", 0);
  sound.registerMusic("music.mod", 0);
  sound.playMusic(0);
  sound.playSound(0, 100);
  mixer.calls.clear();
  sound.close();
  // Checked apart from the list below, since setting the listener records no call.
  EXPECT_EQ(mixer.listener, nullptr);
  // The order matters: the music is halted before it is freed, and the music and the chunk are
  // freed while the audio is still open.
  EXPECT_EQ(mixer.calls, (std::vector<std::string>{"halt", "free music", "free chunk", "close"}));
  EXPECT_EQ(sound.isOpen, 0);
  EXPECT_TRUE(sound.sounds.empty());
  mixer.calls.clear();
  sound.close();
  EXPECT_TRUE(mixer.calls.empty());
}

// A 16-bit stereo WAV of frames silent frames.
std::string silentWav(int frames) {
  // Writes the lowest byte first, as WAV requires: 44100 is 0xac44, so four bytes give 44 ac 00
  // 00.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  // Two channels of two bytes make 4 bytes a frame, so 2205 frames give 8820 bytes.
  uint32_t data = static_cast<uint32_t>(frames) * 4;
  // The RIFF size leaves out its own first 8 bytes: 36 for the rest of the header plus the data,
  // 8856 for 2205 frames.
  return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) +
         le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

TEST(SoundOnSdlMixer, AnEffectPlaysToItsEndAndGivesItsChannelBack) {
  // Must be set before open, which starts the audio; SDL_Init(0) starts no subsystem.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(0), 0);
  // The process id keeps test runs at the same time from sharing a file.
  std::string path = "/tmp/quorvel_sound_test_" + std::to_string(getpid()) + ".wav";
  {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string wav = silentWav(2205);  // 50 ms
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
  }
  SoundManager sound(sdlMixer());
  if (!sound.open(44100, 1024, 2)) {
    std::remove(path.c_str());
    SDL_Quit();
    GTEST_SKIP() << "no audio device";
  }
  ASSERT_NE(sound.loadSound(path.c_str(), 0), nullptr);
  sound.playSound(0, 100);
  EXPECT_EQ(sound.freeChannels, 1);
  // The effect lasts 50 ms, so the loop normally ends long before its limit of about 3 seconds.
  // Update has to run inside it, because the finished channel is given back only there.
  for (int waited = 0; waited < 3000 && sound.freeChannels < 2; waited += 10) {
    SDL_Delay(10);
    sound.update();
  }
  EXPECT_EQ(sound.freeChannels, 2);
  sound.close();
  std::remove(path.c_str());
  SDL_Quit();
}

}  // namespace
