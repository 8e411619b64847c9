// Cost of the game's sounds: the sound book is synthesized every time the game runs, each sound
// when first played or, in a window, ahead on a thread of its own (see AudioClips::makeAhead).
#include <benchmark/benchmark.h>

#include "engine/audio/audio_clips.hpp"

#ifndef PAPERDOOR_ASSETS
#define PAPERDOOR_ASSETS "assets"
#endif

namespace {

// What start-up pays: the book read, its names known, nothing made.
void BM_SoundBookRead(benchmark::State& state) {
    for (auto _ : state) {
        eng::AudioClips clips;
        clips.loadBook(PAPERDOOR_ASSETS "/sounds/sounds.json");
        benchmark::DoNotOptimize(clips.names());
    }
}
BENCHMARK(BM_SoundBookRead)->Unit(benchmark::kMillisecond);

void BM_SoundBookEffects(benchmark::State& state) {
    for (auto _ : state) {
        eng::AudioClips clips;
        clips.loadBook(PAPERDOOR_ASSETS "/sounds/sounds.json");
        clips.makeEffects();
        benchmark::DoNotOptimize(clips.find("click"));
    }
}
BENCHMARK(BM_SoundBookEffects)->Unit(benchmark::kMillisecond);

void BM_SoundBookTune(benchmark::State& state, const char* tune) {
    for (auto _ : state) {
        eng::AudioClips clips;
        clips.loadBook(PAPERDOOR_ASSETS "/sounds/sounds.json");
        benchmark::DoNotOptimize(clips.find(tune));
    }
}
BENCHMARK_CAPTURE(BM_SoundBookTune, menu, "menu_tune")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundBookTune, level, "level_tune")->Unit(benchmark::kMillisecond);

}  // namespace
