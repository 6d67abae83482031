/*
 * Synthesises the die's sound as a WAV file in memory and writes it beside the encoded tune. If
 * the first write fails, the second is not attempted.
 */
#include "gen/audio.h"

#include <cmath>

#include "gen/text_files.h"

namespace {

// Low byte first, as RIFF requires: 22050 in four bytes is 22 56 00 00 in hex.
void putLe(std::string &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A die landing on wood: a sharp click, then a few short wooden resonances
// and a second, softer knock as it tips over. 16-bit mono, 22050 Hz.
std::string diceSound() {
  const int rate = 22050, length = rate * 18 / 100;
  const double PI = 3.14159265358979;
  // Each row is a frequency in hertz, a decay time in seconds and a strength.
  const double modes[4][3] = {
      {820, 0.018, 0.5}, {1430, 0.012, 0.35}, {2310, 0.008, 0.25}, {3650, 0.005, 0.2}};
  uint32_t noise = 12345u;
  std::vector<int16_t> samples;
  for (int i = 0; i < length; i++) {
    double t = static_cast<double>(i) / rate, v = 0;
    for (int knock = 0; knock < 2; knock++) {
      double start = knock == 0 ? 0 : 0.075, gain = knock == 0 ? 1.0 : 0.45;
      double u = t - start;
      if (u < 0)
        continue;
      for (const auto &m : modes)
        v += gain * m[2] * std::sin(2 * PI * m[0] * (1 + 0.04 * knock) * u) * std::exp(-u / m[1]);
      // Unsigned overflow wraps, and the fixed seed makes every run give the same noise. The top
      // 24 bits become a value from -1 to just below 1.
      noise = noise * 1664525u + 1013904223u;
      double n = static_cast<double>(noise >> 8) / (1u << 23) - 1.0;
      v += gain * 0.6 * n * std::exp(-u / 0.0015);
    }
    double fadeIn = std::min(1.0, t / 0.0005);
    samples.push_back(
        static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, v * 0.55 * fadeIn)) * 32000)));
  }
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 3969 samples give 36 + 7938 = 7974.
  putLe(out, 36 + static_cast<uint32_t>(samples.size()) * 2, 4);
  out += "WAVEfmt ";
  putLe(out, 16, 4);
  putLe(out, 1, 2);  // PCM
  putLe(out, 1, 2);  // mono
  putLe(out, rate, 4);
  putLe(out, rate * 2, 4);
  putLe(out, 2, 2);
  putLe(out, 16, 2);
  out += "data";
  putLe(out, static_cast<uint32_t>(samples.size()) * 2, 4);
  for (int16_t s : samples)
    putLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace

bool writeAudio(const std::string &dir) {
  return writeBytes(dir + "/dice.wav", diceSound()) &&
         writeBytes(dir + "/music.mod", encodeMod(composeTune()));
}
