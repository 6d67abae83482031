#include "file/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out, keeping errno: the caller reads
// the reason of a failure after the descriptor is gone.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) {
      int error = errno;
      close(fd);
      errno = error;
    }
  }
};

}  // namespace

// Opens path without waiting (opening a pipe for reading would otherwise
// wait for a writer before the type could be looked at) and checks that it
// is a regular file within the limit; *size is the size it claims.
static FileReadStatus openRegular(const char *path, size_t maxBytes, Descriptor &file, size_t *size) {
  if (path == nullptr) {
    errno = EINVAL;
    return FILE_OPEN_FAILED;
  }
  file.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0)
    return FILE_OPEN_FAILED;
  struct stat info;
  if (fstat(file.fd, &info) != 0)
    return FILE_READ_ERROR;
  if (!S_ISREG(info.st_mode))
    return FILE_NOT_REGULAR;
  if (info.st_size < 0 || uint64_t(info.st_size) > maxBytes)
    return FILE_TOO_LARGE;
  *size = size_t(info.st_size);
  return FILE_READ_OK;
}

FileReadStatus checkRegularFile(const char *path, size_t maxBytes) {
  Descriptor file{-1};
  size_t size = 0;
  return openRegular(path, maxBytes, file, &size);
}

FileReadStatus readRegularFile(const char *path, size_t maxBytes, std::vector<uint8_t> *bytes) {
  bytes->clear();
  Descriptor file{-1};
  size_t size = 0;
  FileReadStatus status = openRegular(path, maxBytes, file, &size);
  if (status != FILE_READ_OK)
    return status;
  // The size is a hint only (files under /proc say 0, a file may grow while
  // it is read): the loop reads to the end, one byte past the limit at most.
  bytes->reserve(size);
  uint8_t block[65536];
  for (;;) {
    size_t room = maxBytes - bytes->size() + 1;
    ssize_t n = read(file.fd, block, room < sizeof block ? room : sizeof block);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      bytes->clear();
      return FILE_READ_ERROR;
    }
    if (n == 0)
      break;
    bytes->insert(bytes->end(), block, block + n);
    if (bytes->size() > maxBytes) {
      bytes->clear();
      return FILE_TOO_LARGE;
    }
  }
  return FILE_READ_OK;
}

// The system's reason after the words, for the failures that have one.
static std::string withReason(const char *words, int error) {
  if (error == 0)
    return words;
  return std::string(words) + ": " + std::strerror(error);
}

std::string fileReadProblem(FileReadStatus status, size_t maxBytes, int error) {
  switch (status) {
  case FILE_READ_OK: return "read";
  case FILE_OPEN_FAILED: return withReason("cannot be opened", error);
  case FILE_NOT_REGULAR: return "is not a regular file";
  case FILE_TOO_LARGE: return "is larger than " + std::to_string(maxBytes) + " bytes";
  case FILE_READ_ERROR: return withReason("read error", error);
  }
  return "?";
}
