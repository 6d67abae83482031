// 3DS bytes checked and handed to lib3ds. lib3ds trusts the counts inside a
// file (a material group may name faces past the end of the face list, a
// face points past the end of the point list), so
// the chunk tree is walked first: every chunk inside its parent, every
// counted array of the mesh chunks inside its chunk, and every index into
// another array (face to point, material group to face) in range.
#ifndef QUORVEL_RENDER_MODEL_SCENE_3DS_BYTES_H
#define QUORVEL_RENDER_MODEL_SCENE_3DS_BYTES_H

#include <cstddef>
#include <cstdint>

#include <lib3ds/file.h>

enum Chunk3dsStatus {
  CHUNKS_OK = 0,
  CHUNKS_NOT_3DS,        // the first chunk is no scene, project or library
  CHUNKS_SHORT_HEADER,   // fewer than 6 bytes left for a chunk header
  CHUNKS_BAD_SIZE,       // a size below 6 or past the end of the parent
  CHUNKS_BAD_NAME,       // a name without its terminating zero in 64 bytes
  CHUNKS_BAD_COUNT,      // a counted array longer than its chunk
  CHUNKS_BAD_FACE,       // a material group naming a face that does not exist
  CHUNKS_BAD_POINT,      // a face naming a point that does not exist
  CHUNKS_BAD_NODE,       // a node without an id of its own, or whose parent is not read before it
  CHUNKS_TOO_DEEP,       // more nesting than any scene has
};

Chunk3dsStatus check3dsChunks(const uint8_t *data, size_t size);
const char *chunk3dsStatusName(Chunk3dsStatus status);

// The file read by lib3ds from memory, or null (status says why when the
// check failed; CHUNKS_OK with null means lib3ds refused it).
Lib3dsFile *read3dsBytes(const uint8_t *data, size_t size, Chunk3dsStatus *status);

#endif
