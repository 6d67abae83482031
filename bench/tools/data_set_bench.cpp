// The generator's run time, the data set's size on disk, and the time the
// game's readers take for every picture, model and sound of it.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generated_data.h"
#include "render/image/png_decode.h"
#ifdef QUORVEL_BENCH_SCENE_MODEL
#include "render/gfx/recording/gfx_recording.h"
#include "render/model/scene_model.h"
#include "render/core/render_core.h"
#endif

namespace {

// Every pass writes to a folder of its own (run0, run1, run2), so no pass finds the files of an
// earlier one.
void BM_GenerateDataSet(benchmark::State &state) {
  int run = 0;
  for (auto _ : state)
    if (!generateDataSet(benchScratchDir() + "/run" + std::to_string(run++))) {
      state.SkipWithError("the generator failed");
      return;
    }
  // The counters describe the shared data set, not the run folders. If it does not exist yet, it
  // is generated here, after the timed loop.
  std::vector<std::string> files;
  long bytes = 0;
  listDataFiles(generatedDataDir(), files, &bytes);
  state.counters["files"] = static_cast<double>(files.size());
  // Decimal megabytes: 2,500,000 bytes show as 2.5.
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_GenerateDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeEveryPicture(benchmark::State &state) {
  // Listing comes before the loop because the first use may run the generator. One iteration is a
  // pass over all the pictures, so the time is for the whole set.
  std::vector<std::string> files = dataFilesEnding(".png");
  for (auto _ : state)
    for (const std::string &f : files) {
      PngImage image;
      if (loadPng(f.c_str(), &image, PNG_ALPHA_BLACK_KEY) != 0) {
        state.SkipWithError(f.c_str());
        return;
      }
      // The pixels belong to the caller; without this, each pass would keep every decoded picture
      // in memory.
      free(image.pixels);
    }
  state.counters["pictures"] = static_cast<double>(files.size());
}
BENCHMARK(BM_DecodeEveryPicture)->Unit(benchmark::kMillisecond);

void BM_LoadEveryModel(benchmark::State &state) {
  std::vector<std::string> files = dataFilesEnding(".3ds");
  for (auto _ : state)
    for (const std::string &f : files) {
      // This times lib3ds alone, reading and freeing, without the conversion to a SceneModel.
      Lib3dsFile *file = lib3ds_file_load(f.c_str());
      if (!file) {
        state.SkipWithError(f.c_str());
        return;
      }
      lib3ds_file_free(file);
    }
  state.counters["models"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

#ifdef QUORVEL_BENCH_SCENE_MODEL
// The three scenes as the game loads them, textures made on a renderer
// with the recording backend.
void BM_LoadSceneModels(benchmark::State &state) {
  // Declared before the renderer, which keeps using it, so that it is destroyed after it.
  GfxRecording rec;
  RenderCore renderer(&rec);
  renderer.setVideoMode(800, 600, 1);
  std::string dir = generatedDataDir() + "/";
  for (auto _ : state)
    for (const char *file : {"decor.3ds", "background.3ds", "dice.3ds"}) {
      SceneModel model;
      // Set before load, which makes the textures on this renderer.
      model.renderer = &renderer;
      if (model.load(dir.c_str(), file, dir.c_str(), SCENE_MESHES) != 1) {
        state.SkipWithError(file);
        return;
      }
      // Inside the timed loop, so the figure includes giving the model up again.
      model.clear();
    }
  renderer.releaseAll();
}
BENCHMARK(BM_LoadSceneModels)->Unit(benchmark::kMillisecond);
#endif

void BM_LoadMusicAndSound(benchmark::State &state) {
  // The dummy driver needs no sound card. SDL reads the variable when audio starts, so it is set
  // before SDL_Init, replacing any value already there.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The mixer must be open before the loop, since Mix_LoadWAV converts the samples to the format
  // opened here.
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) != 0) {
    state.SkipWithError("no audio");
    return;
  }
  std::string music = generatedDataDir() + "/music.mod", sound = generatedDataDir() + "/dice.wav";
  for (auto _ : state) {
    Mix_Music *m = Mix_LoadMUS(music.c_str());
    Mix_Chunk *c = Mix_LoadWAV(sound.c_str());
    if (!m || !c) {
      state.SkipWithError("music or sound did not load");
      // Leaves only the loop, so the mixer and SDL are still shut down below.
      break;
    }
    Mix_FreeMusic(m);
    Mix_FreeChunk(c);
  }
  Mix_CloseAudio();
  SDL_Quit();
}
BENCHMARK(BM_LoadMusicAndSound)->Unit(benchmark::kMillisecond);

}  // namespace
