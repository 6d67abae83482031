/*
 * Builds the whole message during construction, so reading it later only returns the stored
 * string.
 */
#include "game/rules/exception.h"

Exception::Exception(const std::string &name) : message("Exception: " + name) {}

static const char *fileErrorText(int code) {
  switch (code) {
  case FILE_MISSING: return "->is missing";
  case FILE_INVALID: return "->invalid";
  case FILE_CORRUPTED: return "->corrupted";
  case FILE_CANNOT_OPEN: return "->cannot be open";
  case FILE_CANNOT_SAVE: return "->cannot be saved";
  default: return "";
  }
}

FileException::FileException(const std::string &fileName, int code, const std::string &detail)
    : Exception(fileName), detail(detail) {
  // The base has already stored the prefix and name: "a.cfg" with FILE_MISSING becomes "Exception:
  // a.cfg->is missing".
  message += fileErrorText(code);
  if (!detail.empty())
    message += ": " + detail;
}
