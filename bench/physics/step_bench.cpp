// The world step and its contact routines on the game's dice.
#include <benchmark/benchmark.h>

#include "physics/dice_scene.h"
#include "physics/overlap_heap.h"
#include "physics/sphere_tree_die.h"

namespace {

// One frame of five dice in the middle of a throw (on the table, bouncing).
void BM_DiceFrame(benchmark::State &state) {
  DiceScene s(11);
  s.spinAndRelease(20);
  for (int f = 0; f < 45; f++)
    s.frame(16);
  for (auto _ : state) {
    s.world.step();
    benchmark::DoNotOptimize(s.dice[0].position);
  }
}
BENCHMARK(BM_DiceFrame);

// A whole throw from the release until the dice are still.
void BM_DiceThrow(benchmark::State &state) {
  uint32_t seed = 1;
  for (auto _ : state) {
    DiceScene s(seed++);
    s.spinAndRelease(20);
    for (int f = 0; f < 1500; f++) {
      s.frame(16);
      if (f > 2 && !s.moving())
        break;
    }
    benchmark::DoNotOptimize(s.dice[0].position);
  }
}
BENCHMARK(BM_DiceThrow)->Unit(benchmark::kMillisecond);

void BM_BoxBoxContacts(benchmark::State &state) {
  DiceScene s(1);
  s.prepareThrow();
  s.dice[1].position = s.dice[0].position + Vector3(0.002f, 0.0095f, 0.001f);
  s.dice[1].setEulerDegrees(0, 30, 0);
  for (auto _ : state) {
    s.world.contacts.count = 0;
    benchmark::DoNotOptimize(s.world.collideBodies(1, 0, 1));
  }
}
BENCHMARK(BM_BoxBoxContacts);

void BM_BoxPlaneContacts(benchmark::State &state) {
  DiceScene s(1);
  s.prepareThrow();
  s.dice[0].position.set(0, 0.0069f, 0);
  for (auto _ : state) {
    s.world.contacts.count = 0;
    benchmark::DoNotOptimize(s.world.collidePlane(0, 0, 1));
  }
}
BENCHMARK(BM_BoxPlaneContacts);

// The same frame with the five dice made of 27-sphere trees.
void BM_SphereTreeDiceFrame(benchmark::State &state) {
  SphereTree records[DICE];
  DiceScene s(11);
  for (int k = 0; k < DICE; k++)
    makeSphereTreeDie(s.dice[k], records[k]);
  s.spinAndRelease(20);
  for (int f = 0; f < 45; f++)
    s.frame(16);
  for (auto _ : state) {
    s.world.step();
    benchmark::DoNotOptimize(s.dice[0].position);
  }
}
BENCHMARK(BM_SphereTreeDiceFrame);

// Two sphere-tree dice face to face, their root boxes touching: the box
// gate, then the pair walk down to the nine leaf pairs.
void BM_SphereTreePairContacts(benchmark::State &state) {
  SphereTree records[2];
  DiceScene s(1);
  s.prepareThrow();
  for (int k = 0; k < 2; k++)
    makeSphereTreeDie(s.dice[k], records[k]);
  s.dice[1].position = s.dice[0].position + Vector3(2 * DIE_HALF - 0.0003f, 0.0004f, 0);
  for (int k = 0; k < 2; k++)
    cachePose(s.dice[k]);
  for (auto _ : state) {
    s.world.contacts.count = 0;
    benchmark::DoNotOptimize(s.world.collideBodies(1, 0, 1));
  }
}
BENCHMARK(BM_SphereTreePairContacts);

void BM_SphereTreePlaneContacts(benchmark::State &state) {
  SphereTree record;
  DiceScene s(1);
  s.prepareThrow();
  makeSphereTreeDie(s.dice[0], record);
  s.dice[0].position.set(0, 0.0069f, 0);
  cachePose(s.dice[0]);
  for (auto _ : state) {
    s.world.contacts.count = 0;
    benchmark::DoNotOptimize(s.world.collidePlane(0, 0, 1));
  }
}
BENCHMARK(BM_SphereTreePlaneContacts);

}  // namespace

namespace {

// Five bodies of every shape dropped onto a mesh of 4096 small triangles
// that overlap many times over: the first 60 frames, and one frame once
// they lie on it.
void BM_OverlappingMeshDrop(benchmark::State &state) {
  for (auto _ : state) {
    OverlapHeap s;
    for (int f = 0; f < 60; f++)
      s.world.step();
    benchmark::DoNotOptimize(s.body[0].position);
  }
}
BENCHMARK(BM_OverlappingMeshDrop)->Unit(benchmark::kMillisecond);

void BM_OverlappingMeshFrame(benchmark::State &state) {
  OverlapHeap s;
  for (int f = 0; f < 200; f++)
    s.world.step();
  for (auto _ : state) {
    s.world.step();
    benchmark::DoNotOptimize(s.body[0].position);
  }
}
BENCHMARK(BM_OverlappingMeshFrame)->Unit(benchmark::kMillisecond);

}  // namespace
