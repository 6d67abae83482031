// The game's music: a relaxed tune in A minor for four channels (bass,
// drums, plucked chords, lead), about 70 seconds long, whose last bar leads
// back into the first so the loop is seamless.
#include <cmath>
#include <cstdint>

#include "gen/audio.h"

namespace {

const double PI = 3.14159265358979;
// Samples are made for this rate: a note played at C of octave 2 (period
// 428) sounds a cycle of 32 samples at about 259 Hz.
const double RATE = 8287.0;
const int CYCLE = 32;

enum { BASS = 1, KICK, SNARE, HAT, PLUCK, LEAD };

struct Noise {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }
};

int8_t toSample(double v) {
  v = v > 1 ? 1 : v < -1 ? -1 : v;
  return static_cast<int8_t>(std::lround(v * 127.0));
}

// A tone of harmonics (amplitude per harmonic) with an attack, a decay to a
// sustain level, looped over whole cycles at the end.
ModSample tone(const char *name, const double *harmonics, int count, int cycles, int loopCycles, double decay,
               double sustain, int octaveDown) {
  ModSample s;
  s.name = name;
  int period = CYCLE << octaveDown;
  int length = period * cycles;
  for (int i = 0; i < length; i++) {
    double phase = 2 * PI * i / period, v = 0;
    for (int h = 0; h < count; h++)
      v += harmonics[h] * std::sin(phase * (h + 1));
    double t = static_cast<double>(i) / RATE;
    double env = std::min(1.0, t / 0.004);
    int loopFrom = length - period * loopCycles;
    double level = i < loopFrom
                       ? sustain + (1 - sustain) * std::exp(-t / decay)
                       : sustain + (1 - sustain) * std::exp(-static_cast<double>(loopFrom) / RATE / decay);
    s.data.push_back(toSample(v * env * level));
  }
  s.data[0] = s.data[1] = 0;
  s.loopStart = length - period * loopCycles;
  s.loopLength = period * loopCycles;
  return s;
}

// Karplus-Strong plucked string: a noise burst filtered round a delay of
// one cycle; it dies away and needs no loop.
ModSample pluck(const char *name, int length, double damping, uint32_t seed) {
  ModSample s;
  s.name = name;
  Noise n{seed};
  std::vector<double> line(CYCLE);
  for (double &v : line)
    v = n.next() * 0.8;
  double out = 0;
  for (int i = 0; i < length; i++) {
    int k = i % CYCLE;
    double next = line[(k + 1) % CYCLE];
    out = line[k];
    line[k] = damping * 0.5 * (line[k] + next);
    s.data.push_back(toSample(out));
  }
  s.data.resize(s.data.size() & ~static_cast<size_t>(1));
  s.data[0] = s.data[1] = 0;
  return s;
}

ModSample drum(const char *name, int kind) {
  ModSample s;
  s.name = name;
  Noise n{77u + static_cast<uint32_t>(kind)};
  int length = kind == KICK ? 2400 : kind == SNARE ? 2200 : 700;
  double phase = 0, low = 0;
  for (int i = 0; i < length; i++) {
    double t = i / RATE, v = 0;
    if (kind == KICK) {
      double f = 45 + 110 * std::exp(-t / 0.03);
      phase += 2 * PI * f / RATE;
      v = std::sin(phase) * std::exp(-t / 0.12);
    } else if (kind == SNARE) {
      phase += 2 * PI * 190 / RATE;
      double noise = n.next();
      v = 0.45 * std::sin(phase) * std::exp(-t / 0.05) + 0.7 * noise * std::exp(-t / 0.08);
    } else {
      double noise = n.next();
      low += 0.6 * (noise - low);
      v = (noise - low) * std::exp(-t / 0.025);
    }
    s.data.push_back(toSample(v * 0.95));
  }
  s.data[0] = s.data[1] = 0;
  return s;
}

// Notes as numbers from C of octave 1 (0) upwards.
enum { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };
int note(int name, int octave) { return name + 12 * (octave - 1); }

struct Chord {
  int root, third, fifth;  // note names, in octave 1 for the bass
};

void put(ModPattern &p, int row, int channel, int sample, int n, int volume) {
  ModNote &m = p.rows[row][channel];
  m.sample = sample;
  m.period = modPeriod(n);
  m.effect = 0xC;
  m.param = volume;
}

void quiet(ModPattern &p, int row, int channel) {
  ModNote &m = p.rows[row][channel];
  m.effect = 0xC;
  m.param = 0;
}

// Bass, drums and the chord arpeggio of one bar (16 rows) at row r0.
void accompany(ModPattern &p, int r0, const Chord &c, int drumStyle) {
  int root = note(c.root, 1), fifth = note(c.fifth, 1) + (c.fifth < c.root ? 12 : 0);
  const int bassRows[6] = {0, 3, 6, 8, 11, 14};
  const int bassNotes[6] = {root, root, fifth, root + 12, fifth, root};
  for (int i = 0; i < 6; i++)
    put(p, r0 + bassRows[i], 0, BASS, bassNotes[i], i == 0 ? 60 : 46);
  if (drumStyle > 0) {
    for (int b = 0; b < 4; b++) {
      int r = r0 + 4 * b;
      put(p, r, 1, b % 2 == 0 ? KICK : SNARE, note(C, 2), b % 2 == 0 ? 60 : 44);
      put(p, r + 2, 1, HAT, note(C, 3), drumStyle > 1 ? 30 : 18);
    }
    if (drumStyle > 1)
      put(p, r0 + 10, 1, KICK, note(C, 2), 40);
  }
  int tones[4] = {note(c.root, 2), note(c.third, 2) + (c.third < c.root ? 12 : 0),
                  note(c.fifth, 2) + (c.fifth < c.root ? 12 : 0), note(c.root, 3)};
  const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int i = 0; i < 8; i++)
    put(p, r0 + 2 * i, 2, PLUCK, tones[order[i]], i == 0 ? 40 : 28);
}

// A melody line of one pattern: one token per two rows, "-" holds the note,
// "." silences it, otherwise a note name and octave such as "E3" or "G#2".
void melody(ModPattern &p, const char *line) {
  int slot = 0;
  for (const char *s = line; *s && slot < 32;) {
    if (*s == ' ') {
      s++;
      continue;
    }
    int row = slot * 2;
    if (*s == '-') {
      s++;
    } else if (*s == '.') {
      quiet(p, row, 3);
      s++;
    } else {
      static const int names[7] = {A, B, C, D, E, F, G};
      int n = names[*s - 'A'];
      s++;
      if (*s == '#') {
        n++;
        s++;
      }
      int octave = *s - '0';
      s++;
      put(p, row, 3, LEAD, note(n, octave), 48);
    }
    slot++;
  }
}

ModPattern section(const Chord (&chords)[4], int drumStyle, const char *tune) {
  ModPattern p{};
  for (int bar = 0; bar < 4; bar++)
    accompany(p, bar * 16, chords[bar], drumStyle);
  if (tune)
    melody(p, tune);
  return p;
}

}  // namespace

ModSong composeTune() {
  ModSong song;
  song.title = "Quorvel Tavern";
  const double bassHarm[] = {1.0, 0.5, 0.25, 0.12, 0.06};
  const double leadHarm[] = {0.8, 0.0, 0.3, 0.0, 0.15, 0.0, 0.07};
  song.samples.push_back(tone("bass", bassHarm, 5, 60, 8, 0.25, 0.55, 1));
  song.samples.push_back(drum("kick", KICK));
  song.samples.push_back(drum("snare", SNARE));
  song.samples.push_back(drum("hat", HAT));
  song.samples.push_back(pluck("pluck", 5000, 0.996, 5u));
  song.samples.push_back(tone("lead", leadHarm, 7, 400, 16, 0.35, 0.6, 0));

  const Chord Am{A, C, E}, Fm{F, A, C}, Cm{C, E, G}, Gm{G, B, D}, Em{E, G, B}, Dm{D, F, A}, Ej{E, Gs, B};
  const Chord a[4] = {Am, Fm, Cm, Gm}, b[4] = {Fm, Gm, Em, Am}, c[4] = {Dm, Am, Fm, Ej};
  song.patterns.push_back(section(a, 1, nullptr));
  song.patterns.push_back(
      section(a, 2, "E3 - - - C3 - D3 - C3 - - - A2 - - .  C3 - - - A2 - C3 - E3 - - - D3 - - ."));
  song.patterns.push_back(
      section(a, 2, "A3 - - - G3 - E3 - F3 - - - E3 - C3 -  E3 - - - D3 - C3 - B2 - - - D3 - - ."));
  song.patterns.push_back(
      section(b, 2, "C3 - A2 - C3 - F3 - D3 - B2 - D3 - G3 -  E3 - - - B2 - E3 - A2 - - - - - - ."));
  song.patterns.push_back(
      section(c, 2, "F3 - - - A3 - F3 - E3 - - - C3 - A2 -  A2 - C3 - F3 - A3 - G#3 - - - E3 - - -"));
  song.patterns.push_back(
      section(a, 1, "E3 - - - C3 - D3 - C3 - - - A2 - - .  C3 - - - A2 - C3 - B2 - - - G#2 - - -"));
  song.order = {0, 1, 2, 3, 4, 1, 2, 3, 5};
  // Speed 6 at 125 beats: 120 ms a row.
  song.patterns[0].rows[0][3].effect = 0xF;
  song.patterns[0].rows[0][3].param = 6;
  return song;
}
