// Reading a whole file into memory with a bound: only regular files are
// read (a device such as /dev/zero or a pipe never ends), and never more
// than the caller's limit, whatever size the file claims.
#ifndef QUORVEL_RENDER_FILE_FILE_BYTES_H
#define QUORVEL_RENDER_FILE_FILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FileReadStatus {
  FILE_READ_OK = 0,
  FILE_CANNOT_OPEN,  // missing, or no permission
  FILE_NOT_REGULAR,  // a folder, device, pipe or socket
  FILE_TOO_LARGE,    // more bytes than the limit
  FILE_READ_ERROR,   // the system failed a read
};

// The bytes of the regular file at path, at most maxBytes of them; *bytes
// is emptied on failure.
FileReadStatus readRegularFile(const char *path, size_t maxBytes, std::vector<uint8_t> *bytes);

// The problem in words, for a message that names the file: "cannot be
// opened", "is not a regular file", "is larger than <maxBytes> bytes", "read
// error".
std::string fileReadProblem(FileReadStatus status, size_t maxBytes);

#endif
