// The game's scenes drawn with all their art in the software renderer at 1280 x 720: a level
// frame (the character running, the paper bobbing: every frame differs), an unchanged menu
// frame, and the level scene loaded again with its art already cached.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/object/world.hpp"
#include "engine/platform/headless/offscreen.hpp"
#include "engine/systems.hpp"

namespace {

eng::EngineConfig config() {
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig c;
    c.assets = PAPERDOOR_ASSETS;
    return c;
}

struct Game {
    eng::Engine engine{config()};
    eng::OffscreenTarget target{PAPERDOOR_ASSETS};

    Game() { eng::makeStandardSystems(engine); }

    bool start(benchmark::State& state, int level) {
        std::vector<std::string> errors;
        if (!engine.loadScene(0, errors)) {
            state.SkipWithError(errors.empty() ? "menu scene" : errors.front().c_str());
            return false;
        }
        if (level > 0) {
            engine.prefs().setInt("levels", level);
            engine.requestScene(1);
        }
        for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
        target.draw(engine.world());  // first sight: the art is rasterised here
        return true;
    }
};

// Simulating and drawing one frame while the character runs (arg: the level).
void levelFrameDrawn(benchmark::State& state) {
    Game g;
    if (!g.start(state, static_cast<int>(state.range(0)))) return;
    eng::Input& in = g.engine.input();
    long frame = 0;
    for (auto _ : state) {
        bool right = frame % 240 < 170;
        in.setKey(eng::Key::Right, right);
        in.setKey(eng::Key::Left, !right);
        in.setKey(eng::Key::Space, frame % 45 == 0);
        g.engine.frame(1.0f / 60.0f);
        g.target.draw(g.engine.world());
        ++frame;
        eng::Ref player = g.engine.world().findByTag("player");
        if (player && player->position().y < -12) player->setPosition(eng::Vec2{-17.29f, 0});
    }
    state.counters["rasterised"] = static_cast<double>(g.target.renderer().art().rasterised());
    state.counters["cached"] = static_cast<double>(g.target.renderer().cachedSprites());
}
BENCHMARK(levelFrameDrawn)->Arg(1)->Arg(20)->Arg(24)->Arg(29)->Unit(benchmark::kMicrosecond);

// The drawing alone of a level frame whose picture changes (the paper bobs).
void levelDrawOnly(benchmark::State& state) {
    Game g;
    if (!g.start(state, 1)) return;
    for (auto _ : state) {
        g.engine.frame(1.0f / 60.0f);
        state.PauseTiming();
        state.ResumeTiming();
        g.target.draw(g.engine.world());
    }
}
BENCHMARK(levelDrawOnly)->Unit(benchmark::kMicrosecond);

// The menu standing still: the frame is found unchanged and not drawn again.
void menuFrameUnchanged(benchmark::State& state) {
    Game g;
    if (!g.start(state, 0)) return;
    long drawn = 0;
    for (auto _ : state) {
        g.engine.frame(1.0f / 60.0f);
        g.target.draw(g.engine.world());
        drawn += g.target.renderer().drewLastFrame() ? 1 : 0;
    }
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(menuFrameUnchanged)->Unit(benchmark::kMicrosecond);

// Entering the level scene again (the art rasterised before stays cached) and drawing it.
void levelSceneLoad(benchmark::State& state) {
    Game g;
    if (!g.start(state, 1)) return;
    for (auto _ : state) {
        g.engine.requestScene(1);
        g.engine.frame(1.0f / 60.0f);
        g.target.draw(g.engine.world());
    }
    state.counters["rasterised"] = static_cast<double>(g.target.renderer().art().rasterised());
}
BENCHMARK(levelSceneLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A whole level frame drawn from scratch every time (nothing skipped), after a first sight.
void levelFullRedraw(benchmark::State& state) {
    Game g;
    if (!g.start(state, static_cast<int>(state.range(0)))) return;
    for (auto _ : state) {
        g.target.renderer().invalidate();
        g.target.draw(g.engine.world());
    }
    state.counters["cached"] = static_cast<double>(g.target.renderer().cachedSprites());
}
BENCHMARK(levelFullRedraw)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
