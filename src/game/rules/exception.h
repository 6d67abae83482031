// The exceptions of the game. They are raised only when the configuration
// file cannot be read or saved, and are copied by value.
#ifndef QUORVEL_GAME_EXCEPTION_H
#define QUORVEL_GAME_EXCEPTION_H

#include <string>

class Exception {
public:
  Exception() = default;
  // The message is "Exception: " followed by name.
  explicit Exception(const std::string &name);
  virtual ~Exception() = default;

  // The message text; empty when there is none.
  virtual std::string getMessage() const { return message; }

protected:
  std::string message;
};

// Codes of FileException; the message ends with the code's text.
enum FileErrorCode : int {
  FILE_MISSING = 0,
  FILE_INVALID = 1,
  FILE_CORRUPTED = 2,
  FILE_CANNOT_OPEN = 3,
  FILE_CANNOT_SAVE = 4
};

class FileException : public Exception {
public:
  // A detail (the path and the system's reason), when given, follows the
  // code's text after ": ".
  FileException(const std::string &fileName, int code, const std::string &detail = "");

private:
  std::string detail;
};

#endif
