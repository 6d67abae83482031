// Decoding speed of our inflate beside zlib's uncompress and libdeflate, and
// of our PNG reader beside libspng and libpng, on the game's pictures (each
// large one alone, the others by folder), on text and binary data
// compressed with zlib at three levels, and on four synthetic pictures
// (--each_picture: every game picture alone; --gzip_corpus: also the
// machine's gzipped documentation, see addGzipCorpus). Each case times the
// three decoders in rounds (peer_rounds.h); after the runs a table gives
// each case's speed against its peers as peer time / our time (above 1:
// ours is faster), the median of the rounds' ratios with their quartiles,
// and the same for the whole set, every input once. The times are the
// thread's CPU time, which a machine busy with other work disturbs less
// than the wall clock. --processes=N runs the whole bench in N fresh
// processes one after the other and gives each ratio's median over them
// with its spread (see decoders_processes.h); QUORVEL_DECODER_PATH picks
// our decoders' path.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "generated_data.h"
#include "decoders_processes.h"
#include "load_average.h"
#include "peer_rounds.h"
#include "render/image/decoder_path.h"
#include "render/image/deflate_inflate.h"
#include "render/image/deflate_test_util.h"
#include "render/image/png_decode.h"
#include "render/image/png_libpng.h"

namespace {

// A layout of width x height pixels of the colour type (2 or 6), its
// samples zero.
PngLayout blankPicture(int width, int height, int colourType) {
  PngLayout s;
  s.width = width;
  s.height = height;
  s.colourType = colourType;
  s.samples.resize(size_t(width) * size_t(height) * (colourType == 6 ? 4 : 3));
  return s;
}

// A 1024 x 768 RGB picture: smooth gradients, a few hard shapes and light
// noise, roughly what a texture holds.
PngLayout picture(int colourType) {
  PngLayout s = blankPicture(1024, 768, colourType);
  size_t channels = colourType == 6 ? 4 : 3;
  std::mt19937 rng(11);
  uint8_t *p = s.samples.data();
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++, p += channels) {
      bool disc = (x - 500) * (x - 500) + (y - 380) * (y - 380) < 200 * 200;
      int noise = int(rng() % 7);
      p[0] = uint8_t((disc ? 200 : x / 4) + noise);
      p[1] = uint8_t((disc ? 40 : y / 3) + noise);
      p[2] = uint8_t(((x ^ y) & 32 ? 90 : 160) + noise);
      if (channels == 4)
        p[3] = uint8_t(disc ? 255 : 128 + (x & 127));
    }
  return s;
}

// Noise, which no filter predicts: libpng's choice of filter then changes
// from row to row, and the decoder's time goes to undoing the filters.
PngLayout noisePicture() {
  PngLayout s = blankPicture(512, 512, 2);
  s.samples = randomBytes(s.samples.size(), 17);
  return s;
}

// A smooth RGBA gradient at the highest level: long matches over a few
// kilobytes of input, where the match copies and the checksum take the time.
PngLayout gradientPicture() {
  PngLayout s = blankPicture(1024, 1024, 6);
  s.level = 9;
  uint8_t *p = s.samples.data();
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++, p += 4) {
      p[0] = uint8_t(x / 4);
      p[1] = uint8_t(y / 4);
      p[2] = 128;
      p[3] = 255;
    }
  return s;
}

// Records of a binary file: small counters, flags, floats and ids.
Bytes binaryData(size_t n) {
  std::mt19937 rng(5);
  Bytes b;
  uint32_t id = 1000;
  while (b.size() < n) {
    id += rng() % 5;
    float f = float(rng() % 1000) / 7.0f;
    uint8_t rec[16];
    std::memcpy(rec, &id, 4);
    std::memcpy(rec + 4, &f, 4);
    rec[8] = uint8_t(rng() % 3);
    rec[9] = 0;
    rec[10] = uint8_t(rng() % 16);
    rec[11] = 0xff;
    uint32_t len = rng() % 300;
    std::memcpy(rec + 12, &len, 4);
    b.insert(b.end(), rec, rec + 16);
  }
  b.resize(n);
  return b;
}

Bytes readFile(const std::string &path) {
  Bytes b;
  if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
      b.insert(b.end(), block, block + n);
    std::fclose(f);
  }
  return b;
}

// One zlib stream and the size it inflates to.
struct Stream {
  Bytes z;
  size_t size = 0;
};

// A PNG file's IDAT stream; its size comes from the header.
Stream pictureStream(const Bytes &file) {
  Stream s;
  size_t rowBytes = 0, rows = 0;
  for (const PngChunk &c : pngChunks(file)) {
    if (c.type == "IHDR" && c.data.size() == 13) {
      size_t channels = c.data[9] == 6 ? 4 : c.data[9] == 2 ? 3 : c.data[9] == 4 ? 2 : 1;
      rowBytes = readBigEndian32(c.data.data()) * channels * c.data[8] / 8 + 1;
      rows = readBigEndian32(c.data.data() + 4);
    }
    if (c.type == "IDAT")
      s.z.insert(s.z.end(), c.data.begin(), c.data.end());
  }
  s.size = rowBytes * rows;
  return s;
}

// A case: several inputs decoded in turn, timed as one.
// A part is left out of the whole set: it repeats inputs of another case
// (a game picture alone, or a folder of them, beside all the pictures), or
// it is the gzip corpus, which differs from machine to machine and would
// outweigh everything else.
struct InflateCase {
  std::string name;
  std::vector<Stream> streams;
  bool part = false;
};
struct PngCase {
  std::string name;
  std::vector<Bytes> files;
  bool part = false;
};

struct Corpus {
  std::vector<InflateCase> inflate;
  std::vector<PngCase> png;
};

// --each_picture: every game picture gets a case of its own.
bool eachPicture = false;
// --gzip_corpus: the case of the gzipped documentation.
bool gzipCorpus = false;

// The game's pictures: each of at least 64 KiB alone, the smaller ones by
// folder, and all of them together.
void addGamePictures(Corpus &c) {
  const std::string &dir = generatedDataDir();
  std::vector<std::string> files = dataFilesEnding(".png");
  if (dir.empty() || files.empty()) {
    std::fprintf(stderr, "no data set: the game's pictures are left out\n");
    return;
  }
  std::map<std::string, PngCase> folders;
  PngCase all{"game: all " + std::to_string(files.size()) + " pictures", {}};
  for (const std::string &path : files) {
    std::string name = path.substr(dir.size() + 1);
    Bytes file = readFile(path);
    all.files.push_back(file);
    if (eachPicture || file.size() >= 64 * 1024) {
      c.png.push_back({"game: " + name, {file}, true});
    } else {
      size_t slash = name.rfind('/');
      folders[slash == std::string::npos ? std::string() : name.substr(0, slash + 1)].files.push_back(file);
    }
  }
  for (auto &f : folders) {
    f.second.name = "game: " + (f.first.empty() ? std::string("top folder") : f.first) + ", " +
                    std::to_string(f.second.files.size()) + " smaller";
    f.second.part = true;
    c.png.push_back(f.second);
  }
  c.png.push_back(all);
}

// The DEFLATE data of a gzip file (RFC 1952) wrapped as a zlib stream, the
// Adler-32 of its data worked out by zlib; empty when the file is not one
// gzip member that zlib decodes.
Stream gzipAsZlib(const Bytes &file) {
  Stream s;
  if (file.size() < 18 || file[0] != 0x1f || file[1] != 0x8b || file[2] != 8)
    return s;
  // Past the header's optional fields: extra data, name, comment, CRC-16.
  size_t at = 10;
  int flags = file[3];
  if (flags & 4)
    at += 2 + (file[10] | file[11] << 8);
  for (int field : {8, 16})
    if (flags & field) {
      while (at < file.size() && file[at])
        at++;
      at++;
    }
  if (flags & 2)
    at += 2;
  if (at + 8 > file.size())
    return s;
  const uint8_t *end = file.data() + file.size();
  size_t size = size_t(end[-4]) | size_t(end[-3]) << 8 | size_t(end[-2]) << 16 | size_t(end[-1]) << 24;
  Bytes data(size);
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<uint8_t *>(file.data() + at);
  z.avail_in = uInt(file.size() - 8 - at);
  z.next_out = data.data();
  z.avail_out = uInt(size);
  bool whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole)
    return s;
  s.z = {0x78, 0x01};
  s.z.insert(s.z.end(), file.begin() + long(at), file.end() - 8);
  uint32_t adler = uint32_t(adler32(1, data.data(), uInt(size)));
  for (int shift = 24; shift >= 0; shift -= 8)
    s.z.push_back(uint8_t(adler >> shift));
  s.size = size;
  return s;
}

// --gzip_corpus: every gzip file under /usr/share/doc, /usr/share/man and
// /usr/share/info, real DEFLATE streams of all sizes from many compressors,
// as one case. It lies outside the whole set.
void addGzipCorpus(Corpus &c) {
  std::vector<std::string> files;
  long bytes = 0;
  for (const char *dir : {"/usr/share/doc", "/usr/share/man", "/usr/share/info"})
    listDataFiles(dir, files, &bytes);
  InflateCase gz{"", {}, true};
  size_t out = 0;
  for (const std::string &path : files)
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
      Stream s = gzipAsZlib(readFile(path));
      if (!s.z.empty()) {
        out += s.size;
        gz.streams.push_back(std::move(s));
      }
    }
  gz.name =
      "gzip corpus: " + std::to_string(gz.streams.size()) + " files, " + std::to_string(out >> 20) + " MiB";
  c.inflate.push_back(std::move(gz));
}

// zlib streams of data at levels 1, 6 and 9.
void addCompressed(Corpus &c, const std::string &name, const Bytes &data) {
  for (int level : {1, 6, 9}) {
    Stream s;
    s.z = zlibCompress(data, level);
    s.size = data.size();
    c.inflate.push_back({name + " level " + std::to_string(level), {s}});
  }
}

// The data set's files of the given endings, one after the other.
Bytes dataFiles(std::initializer_list<const char *> endings) {
  Bytes all;
  for (const char *e : endings)
    for (const std::string &path : dataFilesEnding(e)) {
      Bytes b = readFile(path);
      all.insert(all.end(), b.begin(), b.end());
    }
  return all;
}

const Corpus &corpus() {
  static const Corpus c = [] {
    Corpus c;
    addGamePictures(c);
    c.png.push_back({"synthetic 1024x768 RGB", {writePngWithLibpng(picture(2))}});
    c.png.push_back({"synthetic 1024x768 RGBA", {writePngWithLibpng(picture(6))}});
    c.png.push_back({"synthetic 512x512 RGB noise", {writePngWithLibpng(noisePicture())}});
    c.png.push_back({"synthetic 1024x1024 RGBA gradient", {writePngWithLibpng(gradientPicture())}});
    for (const PngCase &p : c.png) {
      InflateCase ic{p.name, {}, p.part};
      for (const Bytes &f : p.files)
        ic.streams.push_back(pictureStream(f));
      c.inflate.push_back(ic);
    }
    addCompressed(c, "generated text 2 MiB", textBytes(2 << 20, 3));
    addCompressed(c, "generated binary 1 MiB", binaryData(1 << 20));
    Bytes text = dataFiles({".txt", ".ini", ".lub"});
    if (!text.empty())
      addCompressed(c, "game text files", text);
    Bytes binary = dataFiles({".3ds", ".mod", ".wav"});
    if (!binary.empty())
      addCompressed(c, "game binary files", binary);
    if (gzipCorpus)
      addGzipCorpus(c);
    return c;
  }();
  return c;
}

size_t outputBytes(const InflateCase &c) {
  size_t n = 0;
  for (const Stream &s : c.streams)
    n = std::max(n, s.size);
  return n;
}

enum InflateKind { INFLATE_OURS, INFLATE_ZLIB, INFLATE_LIBDEFLATE };

// A page-aligned buffer: every peer reads its input and writes its output
// at the same places against the pages and lines of the cache, wherever the
// heap puts a case's bytes in this process.
class PageBuffer {
public:
  explicit PageBuffer(size_t size)
      : bytes(static_cast<uint8_t *>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096 + 4096))) {}
  ~PageBuffer() { std::free(bytes); }
  PageBuffer(const PageBuffer &) = delete;
  PageBuffer &operator=(const PageBuffer &) = delete;
  uint8_t *data() const { return bytes; }

private:
  uint8_t *bytes;
};

// Decodes every stream of the case once with the peer; false when one
// fails. inputs[i] holds stream i's bytes.
bool inflateAll(const InflateCase &c, const std::vector<const uint8_t *> &inputs, uint8_t *out, int kind,
                libdeflate_decompressor *d) {
  for (size_t i = 0; i < c.streams.size(); i++) {
    const Stream &s = c.streams[i];
    const uint8_t *in = inputs[i];
    bool ok;
    if (kind == INFLATE_OURS) {
      InflateResult r = inflateZlib(in, s.z.size(), out, s.size);
      ok = r.status == INFLATE_OK && r.length == s.size;
    } else if (kind == INFLATE_ZLIB) {
      uLongf len = uLongf(s.size);
      ok = uncompress(out, &len, in, uLong(s.z.size())) == Z_OK && len == s.size;
    } else {
      size_t len = 0;
      ok = libdeflate_zlib_decompress(d, in, s.z.size(), out, s.size, &len) == LIBDEFLATE_SUCCESS &&
           len == s.size;
    }
    if (!ok)
      return false;
  }
  return true;
}

const char *const INFLATE_PEERS[] = {"ours", "zlib", "libdeflate"};
const char *const PNG_PEERS[] = {"ours", "libspng", "libpng"};

// Every case's figures, by "inflate/<name>" or "png/<name>".
std::map<std::string, RoundFigures> figures;

// Keeps a case's figures for the table and shows them on its line.
void reportFigures(benchmark::State &state, const std::string &name, const RoundFigures &f,
                   const char *const (&peers)[3]) {
  if (!f.ok) {
    state.SkipWithError("decode failed");
    return;
  }
  figures[name] = f;
  state.counters["ours_ms"] = f.ourNs * 1e-6;
  state.counters["rounds"] = f.rounds;
  state.counters[peers[1]] = f.ratio[1];
  state.counters[peers[2]] = f.ratio[2];
}

// The case's streams in one page-aligned buffer, each from a 64-byte
// boundary, decoded into one output buffer: every decoder reads and writes
// the same places.
void runInflate(benchmark::State &state, const InflateCase *c) {
  std::vector<size_t> at;
  size_t inputBytes = 0;
  for (const Stream &s : c->streams) {
    at.push_back(inputBytes);
    inputBytes += (s.z.size() + 63) / 64 * 64;
  }
  PageBuffer input(inputBytes), out(outputBytes(*c));
  std::vector<const uint8_t *> inputs;
  for (size_t i = 0; i < c->streams.size(); i++) {
    std::memcpy(input.data() + at[i], c->streams[i].z.data(), c->streams[i].z.size());
    inputs.push_back(input.data() + at[i]);
  }
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  RoundFigures f;
  for (auto _ : state) {
    f = timeInRounds([&](int kind) {
      bool ok = inflateAll(*c, inputs, out.data(), kind, d);
      benchmark::DoNotOptimize(out.data());
      return ok;
    });
  }
  libdeflate_free_decompressor(d);
  reportFigures(state, "inflate/" + c->name, f, INFLATE_PEERS);
}

enum PngKind { PNG_OURS, PNG_LIBSPNG, PNG_LIBPNG };

// libspng to RGBA into a buffer allocated for the picture, as ours is.
bool decodeWithLibspng(const Bytes &file) {
  spng_ctx *ctx = spng_ctx_new(0);
  size_t size = 0;
  bool ok = ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  void *pixels = ok ? std::malloc(size) : nullptr;
  ok = pixels && spng_decode_image(ctx, pixels, size, SPNG_FMT_RGBA8, 0) == 0;
  benchmark::DoNotOptimize(pixels);
  std::free(pixels);
  spng_ctx_free(ctx);
  return ok;
}

// Decodes every file of the case once with the peer; false when one fails.
bool decodeAll(const PngCase &c, int kind) {
  for (const Bytes &f : c.files) {
    bool ok;
    if (kind == PNG_OURS) {
      PngImage image;
      ok = loadPngMemory(f.data(), f.size(), &image, PNG_ALPHA_OPAQUE, "bench.png") == 0;
      benchmark::DoNotOptimize(image.pixels);
      std::free(image.pixels);
    } else if (kind == PNG_LIBSPNG) {
      ok = decodeWithLibspng(f);
    } else {
      LibpngImage image = readPngWithLibpng(f);
      ok = image.ok;
      benchmark::DoNotOptimize(image.pixels.data());
    }
    if (!ok)
      return false;
  }
  return true;
}

void runPng(benchmark::State &state, const PngCase *c) {
  RoundFigures f;
  for (auto _ : state)
    f = timeInRounds([&](int kind) { return decodeAll(*c, kind); });
  reportFigures(state, "png/" + c->name, f, PNG_PEERS);
}

// A case's times for the table and for --times_file: our median round time,
// and for each peer that times its median ratio to ours (negative: the case
// did not run).
CaseTimes caseTimes(const char *kind, const std::string &name, bool part) {
  CaseTimes t;
  t.kind = kind;
  t.name = name;
  t.part = part;
  auto it = figures.find(std::string(kind) + "/" + name);
  if (it != figures.end())
    for (int p = 0; p < 3; p++)
      t.ns[p] = it->second.ourNs * it->second.ratio[p];
  return t;
}

// After the usual lines, prints the table of ratios and writes the times
// for --times_file.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSpeed against each peer: peer CPU time / our CPU time, median of the rounds' ratios "
                "[quartiles]; load average %.1f\n",
                loadAverage());
    std::vector<CaseTimes> all;
    table("inflate", INFLATE_PEERS);
    for (const InflateCase &c : corpus().inflate) {
      all.push_back(caseTimes("inflate", c.name, c.part));
      row("inflate/" + c.name, c.name);
    }
    wholeSet(all, "inflate");
    table("PNG to RGBA", PNG_PEERS);
    for (const PngCase &c : corpus().png) {
      all.push_back(caseTimes("png", c.name, c.part));
      row("png/" + c.name, c.name);
    }
    wholeSet(all, "png");
    if (!timesFile.empty() && !writeCaseTimes(timesFile, all))
      std::fprintf(stderr, "cannot write %s\n", timesFile.c_str());
  }

  // --times_file: where this process's times go for the process that
  // started it.
  std::string timesFile;

private:
  static void table(const char *title, const char *const (&peers)[3]) {
    std::printf("\n%-44s %10s %20s %20s\n", title, "ours ms", peers[1], peers[2]);
  }

  static void row(const std::string &key, const std::string &name) {
    auto it = figures.find(key);
    if (it == figures.end())
      return;
    const RoundFigures &f = it->second;
    std::printf("%-44s %10.3f", name.c_str(), f.ourNs * 1e-6);
    for (int p = 1; p < 3; p++)
      std::printf("   %5.2fx [%4.2f-%4.2f]", f.ratio[p], f.lowQuartile[p], f.highQuartile[p]);
    std::printf("\n");
  }

  // Every input once: the sums of the times over the cases of the kind
  // that are not parts; left out unless every one of them ran.
  static void wholeSet(const std::vector<CaseTimes> &all, const std::string &kind) {
    double sum[3] = {0, 0, 0};
    for (const CaseTimes &t : all)
      for (int p = 0; p < 3 && t.kind == kind && !t.part; p++) {
        if (t.ns[p] <= 0)
          return;
        sum[p] += t.ns[p];
      }
    std::printf("%-44s %10.3f", "whole set, every input once", sum[0] * 1e-6);
    for (int p = 1; p < 3; p++)
      std::printf("   %5.2fx %11s", sum[p] / sum[0], "");
    std::printf("\n");
  }
};

// One benchmark a case: its rounds run once, in the benchmark's one
// iteration.
void registerAll() {
  const Corpus &c = corpus();
  for (const InflateCase &ic : c.inflate)
    benchmark::RegisterBenchmark(("inflate/" + ic.name).c_str(), runInflate, &ic)->Iterations(1);
  for (const PngCase &pc : c.png)
    benchmark::RegisterBenchmark(("png/" + pc.name).c_str(), runPng, &pc)->Iterations(1);
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<char *> args = {argv[0]};
  std::vector<std::string> childArgs;
  int processes = 1;
  std::string timesFile;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--processes=", 12) == 0) {
      processes = std::atoi(argv[i] + 12);
      if (processes < 1 || processes > 100) {
        std::fprintf(stderr, "decoders_bench: --processes=%s is not 1 to 100\n", argv[i] + 12);
        return 1;
      }
      continue;
    }
    childArgs.push_back(argv[i]);
    if (std::strcmp(argv[i], "--each_picture") == 0)
      eachPicture = true;
    else if (std::strcmp(argv[i], "--gzip_corpus") == 0)
      gzipCorpus = true;
    else if (std::strncmp(argv[i], "--times_file=", 13) == 0)
      timesFile = argv[i] + 13;
    else
      args.push_back(argv[i]);
  }
  std::printf("decoder path: up to %s (%s=%s)\n", decoderPathName(decoderPathLimit()), DECODER_PATH_VARIABLE,
              std::getenv(DECODER_PATH_VARIABLE) ? std::getenv(DECODER_PATH_VARIABLE) : "unset");
  if (processes > 1)
    return runProcesses(processes, "/proc/self/exe", childArgs, INFLATE_PEERS, PNG_PEERS);
  argc = int(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  registerAll();
  RatioReporter reporter;
  reporter.timesFile = timesFile;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
