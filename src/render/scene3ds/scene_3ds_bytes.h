// 3DS bytes checked and handed to lib3ds, the one way every 3DS file is
// read (scenes and widget models). lib3ds trusts the sizes and counts
// inside a file, so the chunk tree is walked first (scene_3ds_check.cpp):
// every chunk lib3ds reads inside its parent, every name terminated within
// its field, every counted array and key list inside its chunk, every index
// into another array (face to point, material group to face) in range, the
// keyframer nodes a tree, and the records lib3ds makes one by one within
// the limits of file/file_limits.h. Files are read whole, up to
// SCENE_3DS_MAX_BYTES.
#ifndef QUORVEL_RENDER_SCENE3DS_SCENE_3DS_BYTES_H
#define QUORVEL_RENDER_SCENE3DS_SCENE_3DS_BYTES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <lib3ds/file.h>

enum Chunk3dsStatus {
  CHUNKS_OK = 0,
  CHUNKS_NOT_3DS,       // the first chunk is no scene, project or library
  CHUNKS_SHORT_HEADER,  // fewer than 6 bytes left for a chunk header
  CHUNKS_BAD_SIZE,      // a size below 6 or past the end of the parent
  CHUNKS_BAD_NAME,      // a name without its terminating zero within its field
  CHUNKS_BAD_COUNT,     // a counted array, key list or fixed part longer than its chunk
  CHUNKS_BAD_FACE,      // a material group naming a face that does not exist
  CHUNKS_BAD_POINT,     // a face naming a point that does not exist
  CHUNKS_BAD_NODE,      // a node without an id of its own, or whose parent is not read before it
  CHUNKS_TOO_DEEP,      // more nesting than any scene has
  CHUNKS_TOO_LARGE,     // more bytes than SCENE_3DS_MAX_BYTES
  CHUNKS_TOO_MANY,      // more objects, materials, nodes or keys than the limits
  // What lib3ds did with checked bytes:
  CHUNKS_READ_PAST_END,  // it read or sought past their end
  CHUNKS_ENDLESS,        // it read far more than their size (a loop)
  CHUNKS_REFUSED,        // it refused them
};

Chunk3dsStatus check3dsChunks(const uint8_t *data, size_t size);
const char *chunk3dsStatusName(Chunk3dsStatus status);

// The file read by lib3ds from memory, or null with the reason in *status.
Lib3dsFile *read3dsBytes(const uint8_t *data, size_t size, Chunk3dsStatus *status);
// The regular file at path read the same way; null when it cannot be read,
// is no regular file, is too large or is refused, with why in *problem
// when given ("" on success; the system's reason for a file that cannot
// be opened). Free it with lib3ds_file_free.
Lib3dsFile *read3dsFile(const char *path, std::string *problem = nullptr);

// Holds a read file and frees it with lib3ds_file_free.
struct Lib3dsFileFree {
  void operator()(Lib3dsFile *file) const { lib3ds_file_free(file); }
};
using Lib3dsFileHolder = std::unique_ptr<Lib3dsFile, Lib3dsFileFree>;

#endif
