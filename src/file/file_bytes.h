// Reading a whole file into memory with a bound: only regular files are
// read (a device such as /dev/zero or a pipe never ends), and never more
// than the caller's limit, whatever size the file claims. The same check
// comes on its own for files that another library opens by name.
#ifndef QUORVEL_FILE_FILE_BYTES_H
#define QUORVEL_FILE_FILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FileReadStatus {
  FILE_READ_OK = 0,
  FILE_OPEN_FAILED,  // missing, or no permission
  FILE_NOT_REGULAR,  // a folder, device, pipe or socket
  FILE_TOO_LARGE,    // more bytes than the limit
  FILE_READ_ERROR,   // the system failed a read
};

// The bytes of the regular file at path, at most maxBytes of them; *bytes
// is emptied on failure. On FILE_OPEN_FAILED and FILE_READ_ERROR errno
// holds the system's reason when it returns (here and in checkRegularFile).
FileReadStatus readRegularFile(const char *path, size_t maxBytes, std::vector<uint8_t> *bytes);

// Whether the file at path is a regular file of at most maxBytes, looked
// at without reading it and without waiting (a pipe is refused at once).
FileReadStatus checkRegularFile(const char *path, size_t maxBytes);

// The problem in words, for a message that names the file: "cannot be
// opened", "is not a regular file", "is larger than <maxBytes> bytes", "read
// error"; the first and the last followed by ": " and the system's reason
// for error (the errno the reader left; 0 for none).
std::string fileReadProblem(FileReadStatus status, size_t maxBytes, int error);

#endif
