// The machine's load average over the last minute, noted beside a
// benchmark's figures; -1 when the system does not give it.
#pragma once

#include <cstdlib>

inline double loadAverage() {
  double average[1] = {0};
  return getloadavg(average, 1) == 1 ? average[0] : -1.0;
}
