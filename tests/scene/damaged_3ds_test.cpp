// Damaged 3DS files through both readers, the scene models' and the widget
// models': small valid files written with lib3ds (a scene with every kind
// of chunk, a widget model) cut at every chunk boundary and inside their
// keyframer section, with chunk sizes of zero, too big and off by one,
// unterminated names, counts of 65535, face and material-group indices
// past their arrays, nodes that are their own parents, deep nesting, more
// records than the limits, and random corruption. Each is loaded or
// refused with one line naming its file, by both readers alike, and never
// holds more than 256 MB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "heap_peak.h"
#include "model_fixture.h"
#include "file/file_limits.h"
#include "render/model/scene_model.h"
#include "render/model/scene_writer.h"
#include "scene/model_cache.h"
#include "scene/widgets.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t word(const Bytes &f, size_t at) { return uint16_t(f[at] | f[at + 1] << 8); }
uint32_t dword(const Bytes &f, size_t at) { return uint32_t(word(f, at)) | uint32_t(word(f, at + 2)) << 16; }
void putWord(Bytes &f, size_t at, uint32_t v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); }
void putDword(Bytes &f, size_t at, uint32_t v) {
  putWord(f, at, v);
  putWord(f, at + 2, v >> 16);
}

Bytes chunk(uint16_t id, const Bytes &body) {
  Bytes c(6 + body.size());
  putWord(c, 0, id);
  putDword(c, 2, uint32_t(c.size()));
  std::copy(body.begin(), body.end(), c.begin() + 6);
  return c;
}
Bytes cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes repeat(const Bytes &b, int n) {
  Bytes all;
  for (int i = 0; i < n; i++)
    all.insert(all.end(), b.begin(), b.end());
  return all;
}
// levels chunks of the given id, each the only child of the one before.
Bytes nested(uint16_t id, int levels) {
  Bytes all(6 * size_t(levels));
  for (int i = 0; i < levels; i++) {
    putWord(all, 6 * size_t(i), id);
    putDword(all, 6 * size_t(i) + 2, uint32_t(6 * (levels - i)));
  }
  return all;
}

// A chunk of a file as lib3ds writes it: header at start, data from data
// to end.
struct ChunkAt {
  uint16_t id;
  size_t start, data, end, parentEnd;
};

// Where the sub-chunks of a chunk lib3ds writes begin, or 0 for a chunk
// without sub-chunks.
size_t childrenAt(const Bytes &f, const ChunkAt &c) {
  switch (c.id) {
  case 0x4D4D:
  case 0x3D3D:
  case 0xAFFF:
  case 0x4100:
  case 0xB000:
  case 0xB002:
  case 0x3000:
  case 0xA010:
  case 0xA020:
  case 0xA030:
  case 0xA040:
  case 0xA041:
  case 0xA050:
  case 0xA052:
  case 0xA053:
  case 0xA084:
  case 0xA200:
  case 0xA230:
  case 0x1200:
  case 0x2100: return c.data;
  case 0x1300: return c.data + 4;
  case 0x4600: return c.data + 12;
  case 0x2200:
  case 0x2302:
  case 0x2300: return c.data + 16;
  case 0x7001: return c.data + 14;
  case 0x4610: return c.data + 20;
  case 0x4700: return c.data + 32;
  case 0x4000: return c.data + std::strlen(reinterpret_cast<const char *>(&f[c.data])) + 1;
  case 0x4120: return c.data + 2 + 8 * size_t(word(f, c.data));
  default: return 0;
  }
}

// The chunks of [from, to), false when one does not fit there.
bool walk(const Bytes &f, size_t from, size_t to, std::vector<ChunkAt> &out) {
  while (from + 6 <= to) {
    ChunkAt c{word(f, from), from, from + 6, from + dword(f, from + 2), to};
    if (c.end < c.data || c.end > to)
      return false;
    out.push_back(c);
    size_t children = childrenAt(f, c);
    if (children && !walk(f, children, c.end, out))
      return false;
    from = c.end;
  }
  return from == to;
}

std::vector<ChunkAt> chunkTree(const Bytes &f) {
  std::vector<ChunkAt> out;
  if (!walk(f, 0, f.size(), out))
    out.clear();
  return out;
}

struct Case {
  std::string what;
  Bytes bytes;
};

class Corpus {
public:
  std::vector<Case> cases;

  void add(const std::string &what, Bytes bytes) { cases.push_back({what, std::move(bytes)}); }

  // Every kind of damage done to one sound file.
  void damage(const std::string &base, const Bytes &good) {
    std::vector<ChunkAt> tree = chunkTree(good);
    ASSERT_FALSE(tree.empty()) << base << " is not sound";
    cuts(base, good, tree);
    sizes(base, good, tree);
    names(base, good, tree);
    counts(base, good, tree);
    indices(base, good, tree);
    nodes(base, good, tree);
    corrupt(base, good);
  }

  // Files no writer makes: deep nesting and more of everything than the
  // limits allow.
  void extremes() {
    for (int levels : {SCENE_3DS_MAX_NESTING + 1, 1000, 100000})
      add("mesh data nested " + std::to_string(levels) + " deep", chunk(0x4D4D, nested(0x3D3D, levels)));
    Bytes named;
    for (int i = 0; i < 50; i++)
      named = chunk(0x4000, cat({'O', 0}, named));
    add("objects nested in objects", chunk(0x4D4D, chunk(0x3D3D, named)));
    auto scene = [](const Bytes &mdata) { return chunk(0x4D4D, chunk(0x3D3D, mdata)); };
    add("too many materials",
        scene(repeat(chunk(0xAFFF, chunk(0xA000, {'M', 0})), SCENE_3DS_MAX_MATERIALS + 1)));
    add("too many objects",
        scene(repeat(chunk(0x4000, cat({'O', 0}, chunk(0x4100, {}))), SCENE_3DS_MAX_OBJECTS + 1)));
    add("too many lights",
        scene(repeat(chunk(0x4000, cat({'L', 0}, chunk(0x4600, Bytes(12)))), SCENE_3DS_MAX_OBJECTS + 1)));
    Bytes nodeList;
    for (int i = 0; i <= SCENE_3DS_MAX_NODES; i++) {
      Bytes one = node(i, 0xFFFF, {});
      nodeList.insert(nodeList.end(), one.begin(), one.end());
    }
    add("too many nodes", chunk(0x4D4D, chunk(0xB000, nodeList)));
    auto hideTrack = [](int keys) {
      Bytes t(14);
      putDword(t, 10, uint32_t(keys));
      return chunk(0xB029, cat(t, Bytes(6 * size_t(keys))));
    };
    add("a track of too many keys",
        chunk(0x4D4D, chunk(0xB000, node(1, 0xFFFF, hideTrack(SCENE_3DS_MAX_TRACK_KEYS + 1)))));
    Bytes busy;
    for (int i = 0; i <= SCENE_3DS_MAX_KEYS / SCENE_3DS_MAX_TRACK_KEYS; i++) {
      Bytes one = node(i, 0xFFFF, hideTrack(SCENE_3DS_MAX_TRACK_KEYS));
      busy.insert(busy.end(), one.begin(), one.end());
    }
    add("too many keys in all", chunk(0x4D4D, chunk(0xB000, busy)));
    add("a file over the size limit", cat(scene({}), Bytes(SCENE_3DS_MAX_BYTES, 0)));
    add("the largest file, of faces", scene(largestObjects()));
    add("an empty file", {});
  }

private:
  // Objects of 65535 points and 65535 faces naming points all over, as
  // many as fit the size limit: the most memory and work a sound file
  // asks for.
  static Bytes largestObjects() {
    const uint32_t n = 65535;
    std::mt19937 rng(7);
    Bytes points(2 + 12 * n), faces(2 + 8 * n);
    putWord(points, 0, n);
    putWord(faces, 0, n);
    for (uint32_t i = 0; i < n; i++) {
      for (int k = 0; k < 3; k++)
        putDword(points, 2 + 12 * i + 4 * uint32_t(k), 0x3F800000u + (rng() & 0xFFFF));
      for (int k = 0; k < 3; k++)
        putWord(faces, 2 + 8 * i + 2 * uint32_t(k), rng() % n);
    }
    Bytes object =
        chunk(0x4000, cat({'O', 0}, chunk(0x4100, cat(chunk(0x4110, points), chunk(0x4120, faces)))));
    Bytes all;
    while (all.size() + object.size() + 12 <= SCENE_3DS_MAX_BYTES)
      all.insert(all.end(), object.begin(), object.end());
    return all;
  }

  static Bytes node(int id, int parent, const Bytes &more) {
    Bytes hdr = {'N', 0, 0, 0, 0, 0, uint8_t(parent), uint8_t(parent >> 8)};
    return chunk(0xB002, cat(cat(chunk(0xB030, {uint8_t(id), uint8_t(id >> 8)}), chunk(0xB010, hdr)), more));
  }

  void cuts(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    std::vector<size_t> at;
    for (const ChunkAt &c : tree) {
      for (size_t n : {c.start, c.start + 2, c.data, c.end - 1, c.end})
        at.push_back(n);
      // Every byte of the keyframer section.
      if (c.id == 0xB000)
        for (size_t n = c.start + 1; n < c.end; n++)
          at.push_back(n);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (size_t n : at)
      if (n < good.size())
        add(base + " cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + long(n)));
  }

  void sizes(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    for (const ChunkAt &c : tree) {
      uint32_t size = uint32_t(c.end - c.start);
      for (uint32_t bad : {0u, 1u, 5u, 6u, size - 1, size + 1, uint32_t(c.parentEnd - c.start + 1),
                           0x7FFFFFFFu, 0xFFFFFFFFu}) {
        if (bad == size)
          continue;
        Bytes f = good;
        putDword(f, c.start + 2, bad);
        add(base + " chunk " + std::to_string(c.start) + " of size " + std::to_string(bad), f);
      }
    }
  }

  // Each name made to run on: no zero within its chunk or its field.
  void names(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    for (const ChunkAt &c : tree) {
      size_t from = c.data;
      switch (c.id) {
      case 0x4000:
      case 0xA000:
      case 0xA300:
      case 0x4130:
      case 0xB010:
      case 0x4190:
      case 0xB011:
      case 0x4653:
      case 0x1100:
      case 0x3080: break;
      case 0xB00A: from += 2; break;
      default: continue;
      }
      Bytes f = good;
      for (size_t i = from; i < c.end && i < from + 70; i++)
        f[i] = 'x';
      add(base + " name in chunk " + std::to_string(c.start) + " unterminated", f);
    }
  }

  // Counts of 65535 and counts one past their records.
  void counts(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    for (const ChunkAt &c : tree) {
      size_t at;
      switch (c.id) {
      case 0x4110:
      case 0x4111:
      case 0x4120:
      case 0x4140: at = c.data; break;
      case 0x4130: at = c.data + std::strlen(reinterpret_cast<const char *>(&good[c.data])) + 1; break;
      case 0xB020:
      case 0xB021:
      case 0xB022:
      case 0xB029: at = c.data + 10; break;
      default: continue;
      }
      for (uint32_t count : {uint32_t(65535), uint32_t(word(good, at) + 1)}) {
        Bytes f = good;
        putWord(f, at, count);
        add(base + " count in chunk " + std::to_string(c.start) + " of " + std::to_string(count), f);
      }
    }
  }

  // Faces naming points past the point list, material groups naming faces
  // past the face list.
  void indices(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    uint16_t points = 0;
    for (const ChunkAt &c : tree) {
      if (c.id == 0x4110)
        points = word(good, c.data);
      if (c.id == 0x4120 && word(good, c.data) > 0)
        for (int k = 0; k < 3; k++)
          for (uint16_t bad : {points, uint16_t(65535)}) {
            Bytes f = good;
            putWord(f, c.data + 2 + 2 * size_t(k), bad);
            add(base + " face point " + std::to_string(bad) + " at " + std::to_string(c.start), f);
          }
      if (c.id == 0x4130) {
        size_t count = c.data + std::strlen(reinterpret_cast<const char *>(&good[c.data])) + 1;
        if (word(good, count) == 0)
          continue;
        for (uint16_t bad : {uint16_t(points * 2), uint16_t(65535)}) {
          Bytes f = good;
          putWord(f, count + 2, bad);
          add(base + " group face " + std::to_string(bad) + " at " + std::to_string(c.start), f);
        }
      }
    }
  }

  // Node ids and parents: a node its own parent, a parent read after its
  // child, two nodes each other's parent, a node without an id.
  void nodes(const std::string &base, const Bytes &good, const std::vector<ChunkAt> &tree) {
    std::vector<size_t> ids, parents;
    for (const ChunkAt &c : tree) {
      if (c.id == 0xB030)
        ids.push_back(c.data);
      if (c.id == 0xB010)
        parents.push_back(c.data + std::strlen(reinterpret_cast<const char *>(&good[c.data])) + 5);
    }
    ASSERT_EQ(ids.size(), parents.size()) << base;
    for (size_t i = 0; i < ids.size(); i++) {
      Bytes f = good;
      putWord(f, parents[i], word(good, ids[i]));
      add(base + " node " + std::to_string(i) + " its own parent", f);
      f = good;
      putWord(f, ids[i], 0xFFFF);
      add(base + " node " + std::to_string(i) + " without an id", f);
      if (i + 1 < ids.size()) {
        f = good;
        putWord(f, parents[i], word(good, ids[i + 1]));
        putWord(f, parents[i + 1], word(good, ids[i]));
        add(base + " nodes " + std::to_string(i) + " and " + std::to_string(i + 1) + " each other's parent",
            f);
      }
    }
  }

  void corrupt(const std::string &base, const Bytes &good) {
    std::mt19937 rng(26);
    for (int round = 0; round < 150; round++) {
      Bytes f = good;
      for (int k = 0; k < 1 + round % 4; k++)
        f[rng() % f.size()] = uint8_t(rng());
      add(base + " corrupted " + std::to_string(round), f);
    }
  }
};

// The scene of these tests: a textured table and a die, a lamp and a
// camera, with every kind of chunk lib3ds writes.
WrittenScene everyChunkScene() {
  WrittenScene s;
  s.ambient = {0.1f, 0.2f, 0.3f};
  s.materials.push_back({"Wood", {0.2f, 0.1f, 0.05f}, {0.8f, 0.6f, 0.4f}, 0.25f, false, false, "wood.png"});
  s.materials.push_back({"Ivory", {0.3f, 0.3f, 0.3f}, {0.9f, 0.9f, 0.85f}, 0.0f, true, true, ""});
  WrittenMesh die;
  die.name = "Die";
  die.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  die.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
  die.faceMaterials = {"Ivory", "Ivory", "Wood", "Ivory"};
  s.meshes = {gridMesh("Table", 2, "Wood"), die};
  s.lights.push_back({"Lamp", {0, 0, 10}, {1.0f, 0.9f, 0.8f}});
  s.cameras.push_back({"Cam", {0, -10, 5}, {0, 0, 0}, 3.0f, 50.0f});
  s.nodes = {"Table", "Lamp", "Die", "Cam"};
  s.everyKindOfChunk = true;
  return s;
}

bool facesValid(const MeshGeometry &g) {
  for (int f = 0; f < g.faceCount; f++)
    if (!g.faceIndicesValid(g.faces[f]))
      return false;
  return true;
}

struct Outcome {
  bool loaded;
  std::string messages;
};

Outcome loadScene(const std::string &dir, const std::string &file) {
  SceneModel model;
  testing::internal::CaptureStderr();
  bool loaded =
      model.load(dir.c_str(), file.c_str(), dir.c_str(), SCENE_MESHES | SCENE_LIGHTS | SCENE_CAMERAS) == 1;
  Outcome out{loaded, testing::internal::GetCapturedStderr()};
  for (int i = 0; i < model.meshCount(); i++)
    EXPECT_TRUE(facesValid(model.meshAt(i)->geometry)) << file;
  return out;
}

Outcome loadWidget(const std::string &path) {
  Graphic widget;
  testing::internal::CaptureStderr();
  bool loaded = widget.load(path.c_str());
  Outcome out{loaded, testing::internal::GetCapturedStderr()};
  if (loaded) {
    EXPECT_TRUE(facesValid(widget.model->geometry)) << path;
  }
  return out;
}

TEST(Damaged3dsFiles, AreLoadedOrRefusedByNameByBothReadersWithinBounds) {
  std::string dir = scratchPath("");
  ASSERT_TRUE(writeScene(everyChunkScene(), dir + "scene.3ds"));
  ASSERT_TRUE(writeSquare3ds(dir + "widget.3ds", SquareShape{0.0f, 1.0f, true, false, true}));
  Bytes scene = readFileBytes(dir + "scene.3ds"), widget = readFileBytes(dir + "widget.3ds");
  ASSERT_GT(scene.size(), 1000u);

  Corpus corpus;
  corpus.damage("scene", scene);
  corpus.damage("widget", widget);
  corpus.extremes();
  ASSERT_GT(corpus.cases.size(), 1000u);

  // With QUORVEL_KEEP_CASES naming a folder the cases are left there, to
  // run the fuzz targets over them.
  const char *keep = std::getenv("QUORVEL_KEEP_CASES");
  std::string caseDir = keep ? std::string(keep) + "/" : dir;
  const size_t MESSAGE_LIMIT = 1 << 20, HEAP_LIMIT = size_t(256) << 20;
  int loaded = 0, refused = 0;
  double slowest = 0;
  std::string slowestCase;
  size_t mostHeap = 0;
  for (size_t i = 0; i < corpus.cases.size(); i++) {
    const Case &c = corpus.cases[i];
    std::string file = "case" + std::to_string(i) + ".3ds", path = caseDir + file;
    std::FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    if (!c.bytes.empty())
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
    std::fclose(out);

    auto start = std::chrono::steady_clock::now();
    HeapPeak heap;
    Outcome asScene = loadScene(caseDir, file);
    Outcome asWidget = loadWidget(path);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!keep)
      std::remove(path.c_str());
    if (seconds > slowest)
      slowest = seconds, slowestCase = c.what;
    mostHeap = std::max(mostHeap, heap.bytes());

    SCOPED_TRACE(c.what);
    EXPECT_EQ(asScene.loaded, asWidget.loaded) << "the two readers disagree";
    // Both name the file and say the same of it, in one line.
    std::string refusal = "Can't open 3DS file " + path + ": ";
    if (asScene.loaded) {
      EXPECT_EQ(asScene.messages, "");
    } else {
      EXPECT_EQ(asScene.messages.rfind(refusal, 0), 0u) << asScene.messages;
      EXPECT_GT(asScene.messages.size(), refusal.size() + 1) << "no reason: " << asScene.messages;
      EXPECT_EQ(asScene.messages.find('\n'), asScene.messages.size() - 1) << asScene.messages;
    }
    EXPECT_EQ(asWidget.messages, asScene.messages);
    EXPECT_LE(asScene.messages.size() + asWidget.messages.size(), MESSAGE_LIMIT);
    EXPECT_LE(heap.bytes(), HEAP_LIMIT);
    (asScene.loaded ? loaded : refused)++;
  }
  // Most damage is refused; some (a corrupted coordinate, a cut past the
  // first chunk) leaves a file that reads.
  EXPECT_GT(refused, 900);
  EXPECT_GT(loaded, 20);
  std::printf("%zu damaged 3DS files: %d loaded, %d refused; slowest %.3f s (%s); most heap %s\n",
              corpus.cases.size(), loaded, refused, slowest, slowestCase.c_str(),
              HeapPeak::measured() ? (std::to_string(mostHeap >> 10) + " KB").c_str() : "not measured");
  EXPECT_EQ(cachedModelCount(), 0);
}

// Paths that name no regular file: refused without a read, by name.
TEST(Damaged3dsFiles, WhatIsNoRegularFileIsRefusedUnread) {
  std::string fifo = scratchPath("pipe.3ds");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string dir = scratchPath("");
  forgetUnreadableModels();
  for (const std::string &path : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, dir}) {
    Outcome widget = loadWidget(path);
    EXPECT_FALSE(widget.loaded) << path;
    EXPECT_EQ(widget.messages, "Can't open 3DS file " + path + ": is not a regular file\n");
    Outcome scene = loadScene("", path);
    EXPECT_FALSE(scene.loaded) << path;
    EXPECT_EQ(scene.messages, "Can't open 3DS file " + path + ": is not a regular file\n");
  }
  std::remove(fifo.c_str());
}

}  // namespace
