// What a script costs the runner: parsing time and the memory each command keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "app/script_parse.hpp"

namespace {

// A million lines of the commands long soak scripts are made of.
std::string millionLines() {
    const char* lines[] = {"frames 1\n",
                           "hold right\n",
                           "key jump\n",
                           "expect scene 1\n",
                           "click \"Jump Button\"\n",
                           "expect position Player -17.29 0 0.5\n"};
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += lines[i % 6];
    return text;
}

void BM_ParseMillionLineScript(benchmark::State& state) {
    const std::string text = millionLines();
    std::size_t kept = 0, commands = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        std::string error;
        auto script = app::script::parseScript(text, "soak.pds", error);
        kept = mallinfo2().uordblks - before;
        commands = script ? script->commands.size() : 0;
        benchmark::DoNotOptimize(script);
    }
    state.counters["bytes_per_command"] =
        commands ? static_cast<double>(kept) / static_cast<double>(commands) : 0;
    state.counters["text_bytes_per_line"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseMillionLineScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
