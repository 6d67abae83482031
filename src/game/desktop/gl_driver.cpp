#include "game/desktop/gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// The name of every driver the GL library loads for an X screen.
const std::string DRIVER_SUFFIX = "_dri.so";

int collectDriver(struct dl_phdr_info *info, size_t, void *drivers) {
  const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
  if (path.size() > DRIVER_SUFFIX.size() &&
      path.compare(path.size() - DRIVER_SUFFIX.size(), DRIVER_SUFFIX.size(), DRIVER_SUFFIX) == 0)
    static_cast<std::vector<std::string> *>(drivers)->push_back(path);
  return 0;
}

}  // namespace

void keepGlDriverLoaded() {
  // Collected first: the loader's list is locked while it is walked.
  std::vector<std::string> drivers;
  dl_iterate_phdr(collectDriver, &drivers);
  // Only a driver already loaded; the reference taken is never given back.
  for (const std::string &path : drivers)
    dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
