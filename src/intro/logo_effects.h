// The logo's additive effects, their geometry and motion: the random table
// they draw from, the drifting star field, and the lightning bolts that
// jump between points of the logo as jagged ribbons.
#ifndef QUORVEL_INTRO_LOGO_EFFECTS_H
#define QUORVEL_INTRO_LOGO_EFFECTS_H

#include "math/matrix4.h"
#include "math/mesh_geometry.h"
#include "math/vector.h"

#include <cstdint>

constexpr int LOGO_RANDOM_COUNT = 1024;
constexpr int LOGO_STAR_COUNT = 1500;
constexpr int LOGO_BOLT_CAPACITY = 15;
constexpr int LOGO_BOLT_POINTS = 34;
constexpr int LOGO_RIBBON_VERTICES = 64;
constexpr int LOGO_RIBBON_FACES = 124;
// New bolts start at this rate however fast the frames come: one every
// 1/60 s, in the half-frame units of the intro's clock (20 ms / 2).
constexpr float LOGO_BOLTS_PER_SECOND = 60.0f;
constexpr float LOGO_BOLT_SPAWN_STEP = 1000.0f / LOGO_BOLTS_PER_SECOND / 40.0f;

// 1024 numbers from the C library's generator, read in a ring: the same
// start index gives the same numbers.
struct LogoRandom {
  int values[LOGO_RANDOM_COUNT] = {};
  int index = 0;
  void fill();  // from rand()
  int next() {
    int v = values[index];
    index = (index + 1) % LOGO_RANDOM_COUNT;
    return v;
  }
  // Sets the read index, wrapped into the table.
  void seek(int i) { index = ((i % LOGO_RANDOM_COUNT) + LOGO_RANDOM_COUNT) % LOGO_RANDOM_COUNT; }
};

struct LogoStars {
  Vector3 positions[LOGO_STAR_COUNT];
  void place(LogoRandom *random);
};
// Moves one star by half a frame h toward -z, wrapping at -3, and gives its
// brightness.
float driftStar(Vector3 *star, float h);

struct LightningBolt {
  Vector3 end, start;
  float life = 1.0f;
  int randomIndex = 0;
  float phase = 0.0f;
};

struct LightningBolts {
  LightningBolt bolts[LOGO_BOLT_CAPACITY];
  int count = 0;
  float spawnDue = 0.0f;  // bolts owed to the time gone by, in bolts
  // False (nothing added) when every slot is taken.
  bool add(Vector3 end, Vector3 start, const LogoRandom &random);
  void remove(int i);
  // Ages every bolt by the half frame h, removes the dead, and lets new
  // bolts start from vertices of the logo turned by rotation, as many as
  // the time gone by owes at LOGO_BOLTS_PER_SECOND (while every slot is
  // taken, one waits for a free slot and the rest are dropped).
  void update(const Matrix4 &rotation, float h, const MeshGeometry &logo, LogoRandom *random);
  // One new bolt from a random vertex, to another or out into the distance.
  void spawn(const Matrix4 &rotation, const MeshGeometry &logo, LogoRandom *random);
};

// Recursive midpoint displacement of the bolt's centre line between the
// point indices a and b (each within 0..33).
void displaceMidpoints(Vector3 *points, int a, int b, Vector3 s, Vector3 e, LogoRandom *random);

// The ribbon every bolt is drawn with: 64 vertices, 124 faces (front and
// back of 31 quads), made once.
void buildRibbonMesh(MeshGeometry *ribbon);
// Lays the ribbon along a new jagged line from s to e with the given alpha.
void buildBoltRibbon(MeshGeometry *ribbon, Vector3 s, Vector3 e, float alpha, LogoRandom *random);

#endif
