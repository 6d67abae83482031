// lib3ds reading from memory, and the file read with a bound.
#include "render/scene3ds/scene_3ds_bytes.h"

#include "file/file_bytes.h"
#include "file/file_limits.h"

#include <cerrno>
#include <lib3ds/chunk.h>
#include <lib3ds/io.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The stream lib3ds reads the checked bytes from. lib3ds drops what it has
// made so far when a read fails (it leaks it) and leaves its chunk dump
// unbalanced (rebalanceChunkLevel), so the stream never reports a failure:
// it keeps note of it and gives zeros instead, at which every lib3ds loop
// ends, and the file is refused afterwards. A read past the end of the
// bytes is such a failure; so is reading more than a budget: a sound read
// touches each byte a few times, while chunks of a size lib3ds cannot
// leave (0, or one wrapping its 32-bit position around) bring it back to
// the same chunk forever.
const long READ_BUDGET_PER_BYTE = 16;
const long READ_BUDGET_BASE = 4096;

struct MemoryStream {
  const uint8_t *data;
  long size;
  long pos;
  long budget;  // bytes that may still be read
  bool pastEnd = false;
  bool endless = false;
};

Lib3dsBool streamError(void *) { return LIB3DS_FALSE; }

long streamSeek(void *self, long offset, Lib3dsIoSeek origin) {
  MemoryStream *s = static_cast<MemoryStream *>(self);
  long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? s->pos : s->size;
  long to = base + offset;
  if (to < 0 || to > s->size) {
    s->pastEnd = true;
    to = to < 0 ? 0 : s->size;
  }
  s->pos = to;
  return 0;
}

long streamTell(void *self) { return static_cast<MemoryStream *>(self)->pos; }

size_t streamRead(void *self, void *buffer, size_t size) {
  MemoryStream *s = static_cast<MemoryStream *>(self);
  size_t left = size_t(s->size - s->pos);
  size_t n = size < left ? size : left;
  if (n < size)
    s->pastEnd = true;
  if (long(n) > s->budget) {
    s->endless = true;
    n = 0;
  }
  if (n)
    std::memcpy(buffer, s->data + s->pos, n);
  std::memset(static_cast<uint8_t *>(buffer) + n, 0, size - n);
  s->pos += long(n);
  s->budget -= long(n);
  return size;
}

size_t streamWrite(void *, const void *, size_t) { return 0; }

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
  MemoryStream nowhere{nullptr, 0, 0, 0};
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

Lib3dsFile *read3dsBytes(const uint8_t *data, size_t size, Chunk3dsStatus *status) {
  *status = check3dsChunks(data, size);
  if (*status != CHUNKS_OK)
    return nullptr;
  MemoryStream stream{data, long(size), 0, READ_BUDGET_BASE + READ_BUDGET_PER_BYTE * long(size)};
  Lib3dsIo *io = lib3ds_io_new(&stream, streamError, streamSeek, streamTell, streamRead, streamWrite);
  if (!io) {
    *status = CHUNKS_REFUSED;
    return nullptr;
  }
  Lib3dsFile *file = lib3ds_file_new();
  bool read = file && lib3ds_file_read(file, io);
  lib3ds_io_free(io);
  if (!read) {
    rebalanceChunkLevel();
    *status = CHUNKS_REFUSED;
  } else if (stream.endless) {
    *status = CHUNKS_ENDLESS;
  } else if (stream.pastEnd) {
    *status = CHUNKS_READ_PAST_END;
  }
  if (*status != CHUNKS_OK && file) {
    lib3ds_file_free(file);
    file = nullptr;
  }
  return file;
}

Lib3dsFile *read3dsFile(const char *path, std::string *problem) {
  std::vector<uint8_t> bytes;
  FileReadStatus read = readRegularFile(path, SCENE_3DS_MAX_BYTES, &bytes);
  if (read != FILE_READ_OK) {
    if (problem)
      *problem = fileReadProblem(read, SCENE_3DS_MAX_BYTES, errno);
    return nullptr;
  }
  Chunk3dsStatus status;
  Lib3dsFile *file = read3dsBytes(bytes.data(), bytes.size(), &status);
  if (problem)
    *problem = bytes.empty() ? "is empty" : file ? "" : chunk3dsStatusName(status);
  return file;
}
