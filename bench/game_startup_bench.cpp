// What stands between the start and the menu's first picture, piece by piece, each from cold:
// the scene files checked, the menu scene loaded, its first frame drawn with nothing cached (all
// its art and text made), and the backdrop alone, the biggest picture, in one piece or in bands.
// tools/startup_time.py times the whole start-up in a window.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/art_cache.hpp"

namespace {

eng::EngineConfig config() {
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig c;
    c.assets = PAPERDOOR_ASSETS;
    return c;
}

void startupValidateAssets(benchmark::State& state) {
    eng::Engine engine(config());
    for (auto _ : state) {
        std::vector<std::string> errors;
        if (!engine.validateAssets(errors)) state.SkipWithError("the assets do not load");
    }
}
BENCHMARK(startupValidateAssets)->Unit(benchmark::kMillisecond);

void startupLoadMenu(benchmark::State& state) {
    eng::Engine engine(config());
    eng::makeStandardSystems(engine);
    for (auto _ : state) {
        std::vector<std::string> errors;
        if (!engine.loadScene(0, errors)) state.SkipWithError("the menu does not load");
    }
}
BENCHMARK(startupLoadMenu)->Unit(benchmark::kMillisecond);

// The menu's first frame on a fresh target: every picture and text of it is made here.
void startupMenuFirstFrame(benchmark::State& state) {
    eng::Engine engine(config());
    eng::makeStandardSystems(engine);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) return state.SkipWithError("the menu does not load");
    engine.frame(1.0f / 60.0f);
    std::uint64_t art = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<eng::OffscreenTarget>(PAPERDOOR_ASSETS);
        state.ResumeTiming();
        target->draw(engine.world());
        art = target->renderer().art().rasterised();
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rasterised"] = static_cast<double>(art);
}
BENCHMARK(startupMenuFirstFrame)->Unit(benchmark::kMillisecond);

// The day backdrop at 1280 x 720's size (arg: bands, 0 as the game chooses).
void startupBackdrop(benchmark::State& state) {
    std::ifstream in(std::string(PAPERDOOR_ASSETS) + "/art/scenery/day.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    for (auto _ : state) {
        SDL_Surface* s = eng::rasteriseSvg(svg, 1320, 750, static_cast<int>(state.range(0)));
        if (!s) return state.SkipWithError("day.svg does not draw");
        SDL_FreeSurface(s);
    }
}
BENCHMARK(startupBackdrop)->Arg(1)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
