// The instruction sets the decoders' fast paths may use. The DEFLATE fast
// loop and Adler-32 have builds for wider instruction sets besides the
// build's own, each picked at run time from what the processor has. The
// environment variable QUORVEL_DECODER_PATH caps that choice at a narrower
// path, so that the paths of older processors run on any machine (the tests
// run once per path). It is read once, at the first decode.
#ifndef QUORVEL_RENDER_DECODER_PATH_H
#define QUORVEL_RENDER_DECODER_PATH_H

// The paths, narrowest first; each may use what the ones before it use.
enum DecoderPath {
  DECODER_PATH_BASELINE,  // "baseline": the build's own instruction set (SSE2 on x86-64)
  DECODER_PATH_AVX2,      // "avx2": AVX2, BMI1 and BMI2 (x86-64)
  DECODER_PATH_AVXVNNI,   // "avxvnni": AVX2, BMI1, BMI2 and AVX-VNNI (x86-64)
  DECODER_PATH_COUNT
};

// "QUORVEL_DECODER_PATH".
extern const char *const DECODER_PATH_VARIABLE;

// The path's name as the variable takes it.
const char *decoderPathName(DecoderPath path);
// The names of every path, as "baseline, avx2, avxvnni".
const char *decoderPathNames();
// The path called name; false when name is none of them.
bool decoderPathNamed(const char *name, DecoderPath *path);
// True when this processor (and this build) has every instruction set of
// path.
bool decoderPathRuns(DecoderPath path);

// The widest path the decoders may use: the one QUORVEL_DECODER_PATH names,
// or, when it is unset, the widest path there is. A value that names no path
// is reported once on standard error, naming the value and the paths, and
// then caps nothing; a path this processor cannot run is reported too, and
// the decoders use what the processor has within it.
DecoderPath decoderPathLimit();

// What the decoders' wider builds may use: the processor has it and the
// limit allows it. Each is worked out once.
bool decoderMayUseAvx2();      // AVX2 (Adler-32's column sums)
bool decoderMayUseAvx2Bmi();   // AVX2, BMI1 and BMI2 (the fast loop)
bool decoderMayUseAvxVnni();   // AVX2 and AVX-VNNI (Adler-32's dot products)

#endif
