// The decoder paths: their names, what each needs of the processor, and
// the limit QUORVEL_DECODER_PATH sets.
#include "render/image/decoder_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
#define DECODER_PATHS_X86 1
#include <cpuid.h>
#endif

const char *const DECODER_PATH_VARIABLE = "QUORVEL_DECODER_PATH";

namespace {

// Every path's name, in the order of DecoderPath: the one list of the
// values the variable takes.
const char *const PATH_NAMES[DECODER_PATH_COUNT] = {"baseline", "avx2", "avxvnni"};

// The instruction sets the paths are made of, as this processor has them.
struct ProcessorSets {
  bool avx2 = false, bmi = false, avxVnni = false;
  ProcessorSets() {
#if defined(DECODER_PATHS_X86)
    avx2 = __builtin_cpu_supports("avx2");
    bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    // AVX-VNNI is told by CPUID leaf 7, sub-leaf 1 (EAX bit 4); its
    // registers are those of AVX2, whose check covers the system's support.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    avxVnni = avx2 && __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax >> 4 & 1);
#endif
  }
};

const ProcessorSets &processor() {
  static const ProcessorSets sets;
  return sets;
}

// The limit from the variable's value (null: unset), reported on stderr
// when the value is no path or one this processor cannot run.
DecoderPath limitFrom(const char *value) {
  if (!value)
    return DecoderPath(DECODER_PATH_COUNT - 1);
  DecoderPath path;
  if (!decoderPathNamed(value, &path)) {
    std::fprintf(stderr, "%s=\"%s\" is not a decoder path (%s): the decoders use every path the processor has\n",
                 DECODER_PATH_VARIABLE, value, decoderPathNames());
    return DecoderPath(DECODER_PATH_COUNT - 1);
  }
  if (!decoderPathRuns(path))
    std::fprintf(stderr, "%s=%s: this processor cannot run that path; the decoders use what it has\n",
                 DECODER_PATH_VARIABLE, value);
  return path;
}

}  // namespace

const char *decoderPathName(DecoderPath path) {
  return path >= 0 && path < DECODER_PATH_COUNT ? PATH_NAMES[path] : "unknown";
}

const char *decoderPathNames() {
  static const std::string names = [] {
    std::string text;
    for (int p = 0; p < DECODER_PATH_COUNT; p++)
      text += (p > 0 ? ", " : "") + std::string(PATH_NAMES[p]);
    return text;
  }();
  return names.c_str();
}

bool decoderPathNamed(const char *name, DecoderPath *path) {
  for (int p = 0; p < DECODER_PATH_COUNT; p++)
    if (std::strcmp(name, PATH_NAMES[p]) == 0) {
      *path = DecoderPath(p);
      return true;
    }
  return false;
}

bool decoderPathRuns(DecoderPath path) {
  const ProcessorSets &has = processor();
  switch (path) {
  case DECODER_PATH_BASELINE: return true;
  case DECODER_PATH_AVX2: return has.avx2 && has.bmi;
  case DECODER_PATH_AVXVNNI: return has.avx2 && has.bmi && has.avxVnni;
  default: return false;
  }
}

DecoderPath decoderPathLimit() {
  static const DecoderPath limit = limitFrom(std::getenv(DECODER_PATH_VARIABLE));
  return limit;
}

bool decoderMayUseAvx2() {
  static const bool may = processor().avx2 && decoderPathLimit() >= DECODER_PATH_AVX2;
  return may;
}

bool decoderMayUseAvx2Bmi() {
  static const bool may = processor().avx2 && processor().bmi && decoderPathLimit() >= DECODER_PATH_AVX2;
  return may;
}

bool decoderMayUseAvxVnni() {
  static const bool may = processor().avxVnni && decoderPathLimit() >= DECODER_PATH_AVXVNNI;
  return may;
}
