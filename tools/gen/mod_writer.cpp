/*
 * Serialises a ModSong into the bytes of a four-channel "M.K." module: title, 31 sample headers,
 * order table, patterns, then sample data. Everything is appended to one string, so the sequence
 * of statements in encodeMod is the file layout.
 */
#include "gen/audio.h"

#include <algorithm>

// Notes outside 0 to 35 are clamped: -3 gives 856 and 40 gives 113. Twelve steps up halve the
// period, as from 856 to 428.
int modPeriod(int note) {
  static const int periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  return periods[std::min(std::max(note, 0), 35)];
}

namespace {

void putText(std::string &out, const std::string &text, size_t size) {
  std::string t = text.substr(0, size);
  t.resize(size, '\0');
  out += t;
}

void putWord(std::string &out, int v) {
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}

}  // namespace

std::string encodeMod(const ModSong &song) {
  std::string out;
  putText(out, song.title, 20);
  for (int i = 0; i < 31; i++) {
    ModSample s;
    // The format has 31 fixed slots, so unused ones are written from a default ModSample.
    if (i < static_cast<int>(song.samples.size()))
      s = song.samples[i];
    putText(out, s.name, 22);
    // Lengths count 16-bit words, high byte first: 1000 bytes are stored as 500.
    putWord(out, static_cast<int>(s.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(static_cast<char>(s.volume));
    putWord(out, s.loopLength > 0 ? s.loopStart / 2 : 0);
    // A sample without a loop is marked by start 0 and a length of one word.
    putWord(out, s.loopLength > 0 ? s.loopLength / 2 : 1);
  }
  out.push_back(static_cast<char>(song.order.size()));
  out.push_back(127);
  for (int i = 0; i < 128; i++)
    out.push_back(static_cast<char>(i < static_cast<int>(song.order.size()) ? song.order[i] : 0));
  out += "M.K.";
  for (const ModPattern &p : song.patterns)
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < 4; c++) {
        const ModNote &n = p.rows[r][c];
        // The sample number is split over two bytes. Sample 0x12, period 428 (0x1AC) and effect
        // 0xC give 0x11, 0xAC, 0x2C, followed by the parameter.
        out.push_back(static_cast<char>((n.sample & 0xf0) | ((n.period >> 8) & 0x0f)));
        out.push_back(static_cast<char>(n.period & 0xff));
        out.push_back(static_cast<char>(((n.sample & 0x0f) << 4) | (n.effect & 0x0f)));
        out.push_back(static_cast<char>(n.param));
      }
  for (const ModSample &s : song.samples)
    out.append(reinterpret_cast<const char *>(s.data.data()), s.data.size());
  return out;
}
