// The chunk walk in front of lib3ds. lib3ds trusts what a file says: it
// loops over sub-chunks by their sizes (a size of 0 brings it back to the
// same chunk forever), reads names up to their zero and fails the whole
// file on a name longer than its field, reads as many animation keys as a
// track claims, computes face normals from the points the faces name and
// links each keyframer node under the node its parent id names. So every
// chunk it reads is checked first, and so is what it counts.
#include "render/scene3ds/scene_3ds_bytes.h"

#include "file/file_limits.h"

#include <lib3ds/chunk.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const uint16_t NO_NODE = 0xFFFF;
const size_t NAME_BYTES = 64;          // lib3ds keeps names in 64-byte fields,
const size_t KF_NAME_BYTES = 13;       // the keyframer's scene name in 13,
const size_t MORPH_NAME_BYTES = 11;    // and a morph key's object name in 11
const size_t TRACK_HEADER_BYTES = 14;  // flags, two words of 4, key count

uint16_t word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Chunks lib3ds reads as a few fixed bytes followed by sub-chunks: the
// number of fixed bytes, or -1 for every other chunk.
int containerPrefix(uint16_t id) {
  switch (id) {
  case LIB3DS_M3DMAGIC:
  case LIB3DS_MLIBMAGIC:
  case LIB3DS_CMAGIC:
  case LIB3DS_MDATA:
  case LIB3DS_KFDATA:
  case LIB3DS_MAT_ENTRY:
  case LIB3DS_MAT_AMBIENT:
  case LIB3DS_MAT_DIFFUSE:
  case LIB3DS_MAT_SPECULAR:
  case LIB3DS_MAT_SHININESS:
  case LIB3DS_MAT_SHIN2PCT:
  case LIB3DS_MAT_TRANSPARENCY:
  case LIB3DS_MAT_XPFALL:
  case LIB3DS_MAT_REFBLUR:
  case LIB3DS_MAT_SELF_ILPCT:
  case LIB3DS_MAT_TEXMAP:
  case LIB3DS_MAT_TEXMASK:
  case LIB3DS_MAT_TEX2MAP:
  case LIB3DS_MAT_TEX2MASK:
  case LIB3DS_MAT_OPACMAP:
  case LIB3DS_MAT_OPACMASK:
  case LIB3DS_MAT_BUMPMAP:
  case LIB3DS_MAT_BUMPMASK:
  case LIB3DS_MAT_SPECMAP:
  case LIB3DS_MAT_SPECMASK:
  case LIB3DS_MAT_SHINMAP:
  case LIB3DS_MAT_SHINMASK:
  case LIB3DS_MAT_SELFIMAP:
  case LIB3DS_MAT_SELFIMASK:
  case LIB3DS_MAT_REFLMAP:
  case LIB3DS_MAT_REFLMASK:
  case LIB3DS_AMBIENT_LIGHT:
  case LIB3DS_SOLID_BGND:
  case LIB3DS_DEFAULT_VIEW: return 0;
  case LIB3DS_V_GRADIENT: return 4;       // the middle colour's place
  case LIB3DS_N_DIRECT_LIGHT: return 12;  // position
  case LIB3DS_FOG:
  case LIB3DS_LAYER_FOG:
  case LIB3DS_DISTANCE_CUE: return 16;     // four numbers
  case LIB3DS_VIEWPORT_LAYOUT: return 14;  // seven words
  case LIB3DS_DL_SPOTLIGHT: return 20;     // target, hot spot, fall-off
  case LIB3DS_N_CAMERA: return 32;         // position, target, roll, lens
  default: return -1;
  }
}

// Chunks that are a name (after offset bytes), read into a field of bytes
// bytes, terminator included.
struct NameField {
  size_t offset, bytes;
};

bool nameField(uint16_t id, NameField *field) {
  switch (id) {
  case LIB3DS_MAT_NAME:
  case LIB3DS_MAT_MAPNAME:
  case LIB3DS_BIT_MAP:
  case LIB3DS_VIEW_CAMERA:
  case LIB3DS_DL_EXCLUDE:
  case LIB3DS_DL_SPOT_PROJECTOR:
  case LIB3DS_INSTANCE_NAME: *field = {0, NAME_BYTES}; return true;
  case LIB3DS_KFHDR: *field = {2, KF_NAME_BYTES}; return true;  // after the revision
  default: return false;
  }
}

// The bytes of a key's value in each kind of track: -1 for none of them,
// 0 for a name (morph keys).
int trackValueBytes(uint16_t id) {
  switch (id) {
  case LIB3DS_POS_TRACK_TAG:
  case LIB3DS_SCL_TRACK_TAG:
  case LIB3DS_COL_TRACK_TAG: return 12;
  case LIB3DS_ROT_TRACK_TAG: return 16;  // angle and axis
  case LIB3DS_FOV_TRACK_TAG:
  case LIB3DS_ROLL_TRACK_TAG:
  case LIB3DS_HOT_TRACK_TAG:
  case LIB3DS_FALL_TRACK_TAG: return 4;
  case LIB3DS_HIDE_TRACK_TAG: return 0;
  case LIB3DS_MORPH_TRACK_TAG: return 0;
  default: return -1;
  }
}

// The length of a zero-terminated name at the start of [p, end), the zero
// included; 0 when there is none within a field of the given size.
size_t nameLength(const uint8_t *p, const uint8_t *end, size_t field = NAME_BYTES) {
  size_t limit = std::min(size_t(end - p), field);
  const void *zero = std::memchr(p, 0, limit);
  return zero ? size_t(static_cast<const uint8_t *>(zero) - p) + 1 : 0;
}

// What the arrays of one object say about each other.
struct MeshCounts {
  bool hasPoints = false;
  int fewestPoints = 0;
  int highestIndex = -1;
};

// The records lib3ds makes one by one, against their limits.
struct Tally {
  int objects = 0, materials = 0, nodes = 0, keys = 0;
};

class ChunkWalk {
public:
  // The chunks in [p, end), each checked; faces is the face count of the
  // face list they belong to (-1 outside one).
  Chunk3dsStatus children(const uint8_t *p, const uint8_t *end, int depth, int faces,
                          MeshCounts *mesh = nullptr) {
    if (depth > SCENE_3DS_MAX_NESTING)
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
  std::map<int, int> nodeDepth;  // node id -> links below the top, for the nodes seen
  Tally tally;

  // One chunk's data [p, end).
  Chunk3dsStatus chunk(uint16_t id, const uint8_t *p, const uint8_t *end, int depth, int faces,
                       MeshCounts *mesh) {
    size_t n = size_t(end - p);
    if (id == LIB3DS_MAT_ENTRY && ++tally.materials > SCENE_3DS_MAX_MATERIALS)
      return CHUNKS_TOO_MANY;
    if ((id == LIB3DS_N_DIRECT_LIGHT || id == LIB3DS_N_CAMERA) && ++tally.objects > SCENE_3DS_MAX_OBJECTS)
      return CHUNKS_TOO_MANY;
    int prefix = containerPrefix(id);
    if (prefix >= 0)
      return n < size_t(prefix) ? CHUNKS_BAD_COUNT : children(p + prefix, end, depth + 1, -1);
    NameField field;
    if (nameField(id, &field))
      return n < field.offset || !nameLength(p + field.offset, end, field.bytes) ? CHUNKS_BAD_NAME
                                                                                 : CHUNKS_OK;
    switch (id) {
    case LIB3DS_N_TRI_OBJECT: return object(p, end, depth);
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
    case LIB3DS_SMOOTH_GROUP: return faces >= 0 && n < size_t(faces) * 4 ? CHUNKS_BAD_COUNT : CHUNKS_OK;
    case LIB3DS_MSH_BOXMAP:
      // Six names: front, back, left, right, top, bottom.
      for (int i = 0; i < 6; i++) {
        size_t name = nameLength(p, end);
        if (!name)
          return CHUNKS_BAD_NAME;
        p += name;
      }
      return CHUNKS_OK;
    case LIB3DS_AMBIENT_NODE_TAG:
    case LIB3DS_OBJECT_NODE_TAG:
    case LIB3DS_CAMERA_NODE_TAG:
    case LIB3DS_TARGET_NODE_TAG:
    case LIB3DS_LIGHT_NODE_TAG:
    case LIB3DS_L_TARGET_NODE_TAG:
    case LIB3DS_SPOTLIGHT_NODE_TAG: return node(p, end);
    default: return CHUNKS_OK;
    }
  }

  // A triangle object: its arrays checked against each other once all are
  // seen, since lib3ds reads the points its faces name.
  Chunk3dsStatus object(const uint8_t *p, const uint8_t *end, int depth) {
    if (++tally.objects > SCENE_3DS_MAX_OBJECTS)
      return CHUNKS_TOO_MANY;
    MeshCounts counts;
    Chunk3dsStatus s = children(p, end, depth + 1, -1, &counts);
    if (s != CHUNKS_OK)
      return s;
    bool pointsExist = counts.hasPoints && counts.highestIndex < counts.fewestPoints;
    return counts.highestIndex < 0 || pointsExist ? CHUNKS_OK : CHUNKS_BAD_POINT;
  }

  // lib3ds links each node under the node its parent id names and, when a
  // parent comes after its children, moves them under it; a node that is
  // its own ancestor sends that into endless recursion. So: every node has
  // its own id and a header, and its parent is none or a node read before
  // it; its names and its tracks are sound.
  Chunk3dsStatus node(const uint8_t *p, const uint8_t *end) {
    if (++tally.nodes > SCENE_3DS_MAX_NODES)
      return CHUNKS_TOO_MANY;
    int id = -1, parent = -1;
    while (end - p >= 6) {
      uint16_t sub = word(p);
      uint32_t size = dword(p + 2);
      if (size < 6 || size > size_t(end - p))
        return CHUNKS_BAD_SIZE;
      const uint8_t *data = p + 6, *dataEnd = p + size;
      Chunk3dsStatus s = CHUNKS_OK;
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
      } else if (sub == LIB3DS_INSTANCE_NAME) {
        s = nameLength(data, dataEnd) ? CHUNKS_OK : CHUNKS_BAD_NAME;
      } else if (trackValueBytes(sub) >= 0) {
        s = track(sub, data, dataEnd);
      }
      if (s != CHUNKS_OK)
        return s;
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
      if (it == nodeDepth.end() || it->second >= SCENE_3DS_MAX_NODE_DEPTH)
        return CHUNKS_BAD_NODE;
      depth = it->second + 1;
    }
    nodeDepth[id] = depth;
    return CHUNKS_OK;
  }

  // An animation track: a header with the key count, then each key: its
  // frame, its flags, a number for each of the five spline settings its
  // flags name, and its value.
  Chunk3dsStatus track(uint16_t id, const uint8_t *p, const uint8_t *end) {
    if (size_t(end - p) < TRACK_HEADER_BYTES)
      return CHUNKS_BAD_COUNT;
    int32_t keys = int32_t(dword(p + 10));
    if (keys < 0)
      return CHUNKS_BAD_COUNT;
    if (keys > SCENE_3DS_MAX_TRACK_KEYS || (tally.keys += keys) > SCENE_3DS_MAX_KEYS)
      return CHUNKS_TOO_MANY;
    p += TRACK_HEADER_BYTES;
    size_t value = size_t(trackValueBytes(id));
    for (int32_t k = 0; k < keys; k++) {
      if (end - p < 6)
        return CHUNKS_BAD_COUNT;
      unsigned flags = word(p + 4);
      size_t settings = 0;
      for (int bit = 0; bit < 5; bit++)
        settings += (flags >> bit) & 1;
      if (size_t(end - p) < 6 + 4 * settings + value)
        return CHUNKS_BAD_COUNT;
      p += 6 + 4 * settings + value;
      if (id == LIB3DS_MORPH_TRACK_TAG) {
        size_t name = nameLength(p, end, MORPH_NAME_BYTES);
        if (!name)
          return CHUNKS_BAD_NAME;
        p += name;
      }
    }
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

}  // namespace

Chunk3dsStatus check3dsChunks(const uint8_t *data, size_t size) {
  if (!data || size < 6)
    return CHUNKS_SHORT_HEADER;
  if (size > SCENE_3DS_MAX_BYTES)
    return CHUNKS_TOO_LARGE;
  // The chunks lib3ds reads a file from.
  uint16_t top = word(data);
  if (top != LIB3DS_M3DMAGIC && top != LIB3DS_MLIBMAGIC && top != LIB3DS_CMAGIC)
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
  case CHUNKS_TOO_LARGE: return "larger than a 3DS file may be";
  case CHUNKS_TOO_MANY: return "more objects, materials, nodes or keys than a scene may have";
  case CHUNKS_READ_PAST_END: return "lib3ds read past the end of the file";
  case CHUNKS_ENDLESS: return "lib3ds read the same chunks over and over";
  case CHUNKS_REFUSED: return "refused by lib3ds";
  }
  return "?";
}
