// The game's sounds: the bounce of a die (dice.wav) and the music
// (music.mod), both synthesised here.
#ifndef QUORVEL_TOOLS_AUDIO_H
#define QUORVEL_TOOLS_AUDIO_H

#include <cstdint>
#include <string>
#include <vector>

bool writeAudio(const std::string &dir);

// A four-channel ProTracker module ("M.K."): up to 31 samples and a list of
// 64-row patterns.
struct ModSample {
  std::string name;
  std::vector<int8_t> data;           // even length
  int volume = 64;                    // 0..64
  int loopStart = 0, loopLength = 0;  // in bytes; length 0 = no loop
};

struct ModNote {
  int sample = 0;  // 1..31, 0 = none
  int period = 0;  // Amiga period, 0 = none
  int effect = 0, param = 0;
};

struct ModPattern {
  ModNote rows[64][4];
};

struct ModSong {
  std::string title;
  std::vector<ModSample> samples;
  std::vector<ModPattern> patterns;
  std::vector<int> order;
};

std::string encodeMod(const ModSong &song);

// The Amiga period of note n: 0 is C of octave 1, 35 is B of octave 3.
int modPeriod(int note);

// The game's tune and its instruments.
ModSong composeTune();

#endif
