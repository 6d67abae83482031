// The chunk walk in front of lib3ds, and lib3ds reading from memory.
#include "render/model/scene_3ds_bytes.h"

#include <lib3ds/chunk.h>
#include <lib3ds/io.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstring>

namespace {

const int MAX_DEPTH = 16;
const int MAX_NODE_DEPTH = 64;  // parent links below a top-level node
const uint16_t NO_NODE = 0xFFFF;
const size_t NAME_BYTES = 64;  // lib3ds keeps names in 64-byte fields

uint16_t word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isContainer(uint16_t id) {
  return id == LIB3DS_M3DMAGIC || id == LIB3DS_MLIBMAGIC || id == LIB3DS_CMAGIC ||
         id == LIB3DS_MDATA;
}

// What the arrays of one object say about each other: lib3ds computes face
// normals from the points the faces name, unchecked.
struct MeshCounts {
  bool hasPoints = false;
  int fewestPoints = 0;
  int highestIndex = -1;
};

// The length of a zero-terminated name at the start of [p, end), the zero
// included; 0 when there is none within the name field's size.
size_t nameLength(const uint8_t *p, const uint8_t *end) {
  size_t limit = std::min(size_t(end - p), NAME_BYTES);
  const void *zero = std::memchr(p, 0, limit);
  return zero ? size_t(static_cast<const uint8_t *>(zero) - p) + 1 : 0;
}

class ChunkWalk {
public:
  // Node id -> depth below the top of the node tree, for the nodes seen.
  std::map<int, int> nodeDepth;

  // The chunks in [p, end), each checked; faces is the face count of the
  // face list they belong to (-1 outside one).
  Chunk3dsStatus children(const uint8_t *p, const uint8_t *end, int depth, int faces,
                          MeshCounts *mesh = nullptr) {
    if (depth > MAX_DEPTH)
      return CHUNKS_TOO_DEEP;
    while (p < end) {
      if (end - p < 6)
        return CHUNKS_SHORT_HEADER;
      uint16_t id = word(p);
      uint32_t size = dword(p + 2);
      if (size < 6 || size > size_t(end - p))
        return CHUNKS_BAD_SIZE;
      Chunk3dsStatus s = chunk(id, p + 6, p + size, depth, faces, mesh);
      if (s != CHUNKS_OK)
        return s;
      p += size;
    }
    return CHUNKS_OK;
  }

private:
  // One chunk's data [p, end).
  Chunk3dsStatus chunk(uint16_t id, const uint8_t *p, const uint8_t *end, int depth, int faces,
                       MeshCounts *mesh) {
    size_t n = size_t(end - p);
    if (isContainer(id))
      return children(p, end, depth + 1, -1);
    switch (id) {
    case LIB3DS_N_TRI_OBJECT: {
      MeshCounts counts;
      Chunk3dsStatus s = children(p, end, depth + 1, -1, &counts);
      if (s != CHUNKS_OK)
        return s;
      bool pointsExist = counts.hasPoints && counts.highestIndex < counts.fewestPoints;
      return counts.highestIndex < 0 || pointsExist ? CHUNKS_OK : CHUNKS_BAD_POINT;
    }
    case LIB3DS_NAMED_OBJECT: {
      size_t name = nameLength(p, end);
      if (!name)
        return CHUNKS_BAD_NAME;
      return children(p + name, end, depth + 1, -1);
    }
    case LIB3DS_POINT_ARRAY: {
      Chunk3dsStatus s = counted(p, n, 12);
      if (s == CHUNKS_OK && mesh) {
        int count = word(p);
        mesh->fewestPoints = mesh->hasPoints ? std::min(mesh->fewestPoints, count) : count;
        mesh->hasPoints = true;
      }
      return s;
    }
    case LIB3DS_POINT_FLAG_ARRAY: return counted(p, n, 2);
    case LIB3DS_TEX_VERTS: return counted(p, n, 8);
    case LIB3DS_FACE_ARRAY: {
      Chunk3dsStatus s = counted(p, n, 8);
      if (s != CHUNKS_OK)
        return s;
      int count = word(p);
      if (mesh)
        for (int f = 0; f < count; f++)
          for (int k = 0; k < 3; k++)
            mesh->highestIndex = std::max(mesh->highestIndex, int(word(p + 2 + 8 * f + 2 * k)));
      return children(p + 2 + size_t(count) * 8, end, depth + 1, count);
    }
    case LIB3DS_MSH_MAT_GROUP: return materialGroup(p, end, faces);
    case LIB3DS_KFDATA: return children(p, end, depth + 1, -1);
    case LIB3DS_AMBIENT_NODE_TAG:
    case LIB3DS_OBJECT_NODE_TAG:
    case LIB3DS_CAMERA_NODE_TAG:
    case LIB3DS_TARGET_NODE_TAG:
    case LIB3DS_LIGHT_NODE_TAG:
    case LIB3DS_L_TARGET_NODE_TAG:
    case LIB3DS_SPOTLIGHT_NODE_TAG: return node(p, end);
    case LIB3DS_SMOOTH_GROUP:
      return faces >= 0 && n < size_t(faces) * 4 ? CHUNKS_BAD_COUNT : CHUNKS_OK;
    default: return CHUNKS_OK;
    }
  }

  // lib3ds links each node under the node its parent id names and, when a
  // parent comes after its children, moves them under it; a node that is
  // its own ancestor sends that into endless recursion. So: every node has
  // its own id and a header, and its parent is none or a node read before
  // it.
  Chunk3dsStatus node(const uint8_t *p, const uint8_t *end) {
    int id = -1, parent = -1;
    while (end - p >= 6) {
      uint16_t sub = word(p);
      uint32_t size = dword(p + 2);
      if (size < 6 || size > size_t(end - p))
        return CHUNKS_BAD_SIZE;
      const uint8_t *data = p + 6, *dataEnd = p + size;
      if (sub == LIB3DS_NODE_ID) {
        if (dataEnd - data < 2)
          return CHUNKS_BAD_COUNT;
        id = word(data);
      } else if (sub == LIB3DS_NODE_HDR) {
        size_t name = nameLength(data, dataEnd);
        if (!name)
          return CHUNKS_BAD_NAME;
        if (size_t(dataEnd - data) < name + 6)
          return CHUNKS_BAD_COUNT;
        parent = word(data + name + 4);
      }
      p += size;
    }
    if (p != end)
      return CHUNKS_SHORT_HEADER;
    // Without a header lib3ds leaves the parent id at 0, a node like any.
    if (id < 0 || id == NO_NODE || parent < 0 || nodeDepth.count(id))
      return CHUNKS_BAD_NODE;
    int depth = 0;
    if (parent != NO_NODE) {
      auto it = nodeDepth.find(parent);
      if (it == nodeDepth.end() || it->second >= MAX_NODE_DEPTH)
        return CHUNKS_BAD_NODE;
      depth = it->second + 1;
    }
    nodeDepth[id] = depth;
    return CHUNKS_OK;
  }

  // A word count and that many records of `record` bytes.
  static Chunk3dsStatus counted(const uint8_t *p, size_t n, size_t record) {
    if (n < 2 || size_t(word(p)) * record > n - 2)
      return CHUNKS_BAD_COUNT;
    return CHUNKS_OK;
  }

  // A material name, a word count and that many face indices.
  static Chunk3dsStatus materialGroup(const uint8_t *p, const uint8_t *end, int faces) {
    size_t name = nameLength(p, end);
    if (!name)
      return CHUNKS_BAD_NAME;
    p += name;
    Chunk3dsStatus s = counted(p, size_t(end - p), 2);
    if (s != CHUNKS_OK)
      return s;
    int count = word(p);
    for (int i = 0; i < count; i++)
      if (faces < 0 || word(p + 2 + 2 * i) >= faces)
        return CHUNKS_BAD_FACE;
    return CHUNKS_OK;
  }
};

// lib3ds walks the sub-chunks it does not know by their sizes alone, and a
// size of 0 (or one that wraps its 32-bit position around) brings it back to
// the same chunk forever. A sound read touches each byte a few times; past a
// budget of reads the stream gives only zeros and reports an error, and
// every lib3ds loop ends at the first zero chunk id.
const long READ_BUDGET_PER_BYTE = 16;
const long READ_BUDGET_BASE = 4096;

struct MemoryStream {
  const uint8_t *data;
  long size;
  long pos;
  bool failed;
  long budget;  // bytes that may still be read
};

Lib3dsBool streamError(void *self) { return static_cast<MemoryStream *>(self)->failed; }

long streamSeek(void *self, long offset, Lib3dsIoSeek origin) {
  MemoryStream *s = static_cast<MemoryStream *>(self);
  long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? s->pos : s->size;
  long to = base + offset;
  if (to < 0 || to > s->size) {
    s->failed = true;
    return -1;
  }
  s->pos = to;
  return 0;
}

long streamTell(void *self) { return static_cast<MemoryStream *>(self)->pos; }

// Short reads fill the rest with zeros: lib3ds uses its buffers whatever
// the read returned.
size_t streamRead(void *self, void *buffer, size_t size) {
  MemoryStream *s = static_cast<MemoryStream *>(self);
  size_t left = size_t(s->size - s->pos);
  size_t n = size < left ? size : left;
  if (long(n) > s->budget)
    n = 0;
  if (n)
    std::memcpy(buffer, s->data + s->pos, n);
  std::memset(static_cast<uint8_t *>(buffer) + n, 0, size - n);
  s->pos += long(n);
  s->budget -= long(n);
  if (n < size)
    s->failed = true;
  return n;
}

size_t streamWrite(void *self, const void *, size_t) {
  static_cast<MemoryStream *>(self)->failed = true;
  return 0;
}

// lib3ds 1.3 indents its chunk dump with one process-wide string of 128
// bytes that grows by two spaces on entering a chunk and shrinks on leaving
// it. A read that fails returns without leaving, so the string keeps
// growing, and some dozens of failed reads later the next one overflows it
// (the process aborts). The string's length shows in the dump: it is
// measured there and each leftover level is left again.
void rebalanceChunkLevel() {
  char dump[256] = {0};
  FILE *capture = fmemopen(dump, sizeof dump - 1, "w");
  if (!capture)
    return;
  FILE *saved = stdout;
  stdout = capture;
  lib3ds_chunk_enable_dump(LIB3DS_TRUE, LIB3DS_FALSE);
  lib3ds_chunk_dump_info("|");
  lib3ds_chunk_enable_dump(LIB3DS_FALSE, LIB3DS_FALSE);
  std::fflush(capture);
  stdout = saved;
  std::fclose(capture);
  size_t spaces = std::strspn(dump, " ");
  if (dump[spaces] != '|')
    return;  // not the dump expected: leave it alone
  MemoryStream nowhere{nullptr, 0, 0, false, 0};
  Lib3dsIo *io = lib3ds_io_new(&nowhere, streamError, streamSeek, streamTell, streamRead, streamWrite);
  if (!io)
    return;
  Lib3dsChunk level;
  std::memset(&level, 0, sizeof level);
  for (size_t i = 0; i < spaces / 2; i++)
    lib3ds_chunk_read_end(&level, io);
  lib3ds_io_free(io);
}

}  // namespace

Chunk3dsStatus check3dsChunks(const uint8_t *data, size_t size) {
  if (!data || size < 6)
    return CHUNKS_SHORT_HEADER;
  uint16_t top = word(data);
  if (top != LIB3DS_M3DMAGIC && top != LIB3DS_MLIBMAGIC && top != LIB3DS_CMAGIC &&
      top != LIB3DS_MDATA)
    return CHUNKS_NOT_3DS;
  // Only the first chunk is read; whatever follows it is ignored.
  uint32_t first = dword(data + 2);
  if (first < 6 || first > size)
    return CHUNKS_BAD_SIZE;
  return ChunkWalk().children(data, data + first, 0, -1);
}

const char *chunk3dsStatusName(Chunk3dsStatus status) {
  switch (status) {
  case CHUNKS_OK: return "ok";
  case CHUNKS_NOT_3DS: return "not a 3DS file";
  case CHUNKS_SHORT_HEADER: return "truncated chunk header";
  case CHUNKS_BAD_SIZE: return "chunk size outside its parent";
  case CHUNKS_BAD_NAME: return "unterminated name";
  case CHUNKS_BAD_COUNT: return "array longer than its chunk";
  case CHUNKS_BAD_FACE: return "material group names a missing face";
  case CHUNKS_BAD_POINT: return "face names a missing point";
  case CHUNKS_BAD_NODE: return "node without its own id or with a parent read after it";
  case CHUNKS_TOO_DEEP: return "chunks nested too deeply";
  }
  return "?";
}

Lib3dsFile *read3dsBytes(const uint8_t *data, size_t size, Chunk3dsStatus *status) {
  *status = check3dsChunks(data, size);
  if (*status != CHUNKS_OK || size > size_t(0x7fffffff))
    return nullptr;
  MemoryStream stream{data, long(size), 0, false,
                      READ_BUDGET_BASE + READ_BUDGET_PER_BYTE * long(size)};
  Lib3dsIo *io = lib3ds_io_new(&stream, streamError, streamSeek, streamTell, streamRead, streamWrite);
  if (!io)
    return nullptr;
  Lib3dsFile *file = lib3ds_file_new();
  bool ok = file && lib3ds_file_read(file, io);
  lib3ds_io_free(io);
  if (!ok)
    rebalanceChunkLevel();
  if (!ok && file) {
    lib3ds_file_free(file);
    file = nullptr;
  }
  return file;
}
