// The engine's own zlib/DEFLATE decoder (RFC 1950 around RFC 1951). It
// decodes a whole stream from one memory buffer into one output buffer of a
// size the caller fixes, never reading past the input or writing past the
// output, and says how the stream ended.
#ifndef QUORVEL_RENDER_DEFLATE_INFLATE_H
#define QUORVEL_RENDER_DEFLATE_INFLATE_H

#include <cstddef>
#include <cstdint>

enum InflateStatus {
  INFLATE_OK = 0,             // the final block ended (and the checksum matched)
  INFLATE_TRUNCATED,          // the input ended inside the stream
  INFLATE_BAD_HEADER,         // zlib header: method, window, check bits or dictionary
  INFLATE_BAD_BLOCK_TYPE,     // block type 3
  INFLATE_BAD_STORED_LENGTH,  // stored block: LEN is not the complement of NLEN
  INFLATE_BAD_CODE_LENGTHS,   // a code table that is over-subscribed, incomplete or badly repeated
  INFLATE_BAD_CODE,           // a bit pattern that is no code, or a symbol with no meaning
  INFLATE_BAD_DISTANCE,       // a copy from before the first byte produced
  INFLATE_OUTPUT_FULL,        // the stream holds more data than the output has room for
  INFLATE_POOL_EXHAUSTED,     // the code tables need more room than they have
  INFLATE_BAD_CHECKSUM,       // the Adler-32 trailer does not match the data
};

// The outcome of a decode: how it ended and how many bytes the output now
// holds (counted from the start of the output buffer). On INFLATE_OUTPUT_FULL
// the output is filled to its end with the stream's first bytes.
struct InflateResult {
  int status = INFLATE_OK;
  size_t length = 0;
};

// Decodes the zlib stream input[0, inputSize) into output from position
// start, writing at most up to outputSize. Checks the header and the Adler-32
// trailer of the bytes it produced.
InflateResult inflateZlib(const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                          size_t start = 0);

// Decodes raw DEFLATE blocks (no zlib header or trailer). *consumed, when
// given, receives the number of input bytes used up to the end of the final
// block (rounded up to a whole byte).
InflateResult inflateBlocks(const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                            size_t start = 0, size_t *consumed = nullptr);

// Adler-32 of data[0, size), continuing from adler (start with 1).
uint32_t adler32Checksum(uint32_t adler, const uint8_t *data, size_t size);
// Copies src[0, size) to dst (the two do not overlap) and gives the Adler-32
// continued over the bytes copied.
uint32_t adler32Copy(uint32_t adler, uint8_t *dst, const uint8_t *src, size_t size);
// Adler-32 continued over size bytes that repeat pattern[0, period) from
// its start, period at least 1: a match's run at a short distance, summed
// without reading it.
uint32_t adler32Repeat(uint32_t adler, const uint8_t *pattern, size_t period, size_t size);

// A short English text for a status ("truncated input", ...).
const char *inflateStatusText(int status);

#endif
