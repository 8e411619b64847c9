// Start-up cost of the built-in sounds: they are synthesized every time the game starts.
#include <benchmark/benchmark.h>

#include "engine/audio/audio_clips.hpp"
#include "engine/audio/builtin_clips.hpp"

namespace {

void BM_SynthesizeBuiltinClips(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = eng::synthesizeBuiltinClips();
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_SynthesizeBuiltinClips)->Unit(benchmark::kMillisecond);

void BM_ClipLibraryStartUp(benchmark::State& state) {
    for (auto _ : state) {
        eng::AudioClips clips;
        clips.addBuiltins();
        benchmark::DoNotOptimize(clips.find("click"));
    }
}
BENCHMARK(BM_ClipLibraryStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
