// The game's scenes drawn with all their art in the software renderer at 1280 x 720: a level
// frame (the character running, the paper bobbing: every frame differs), an unchanged menu
// frame, and the level scene loaded again with its art already cached.
#include "engine/platform/headless/offscreen.hpp"
#include "game_setup.hpp"

namespace {

// The game with an off-screen target that has seen the scene once (its art is rasterised).
struct Drawn : benchgame::Game {
    eng::OffscreenTarget target{PAPERDOOR_ASSETS};

    bool start(benchmark::State& state, int level) {
        if (!Game::start(state, level)) return false;
        target.draw(engine.world());  // first sight: the art is rasterised here
        return true;
    }
};

// Simulating and drawing one frame while the character runs (arg: the level). Frames are drawn
// as the window draws them: only where they changed, the back layers from their picture.
void levelFrameDrawn(benchmark::State& state) {
    Drawn g;
    if (!g.start(state, static_cast<int>(state.range(0)))) return;
    eng::Ref player;
    long frame = 0, parts = 0;
    SDL_Rect area;
    for (auto _ : state) {
        g.run(frame++);
        g.engine.frame(1.0f / 60.0f);
        g.target.draw(g.engine.world());
        parts += g.target.renderer().drewOnly(area);
        g.respawnIfFallen(player);
    }
    state.counters["rasterised"] = static_cast<double>(g.target.renderer().art().rasterised());
    state.counters["cached"] = static_cast<double>(g.target.renderer().cachedSprites());
    state.counters["partial"] = static_cast<double>(parts) / static_cast<double>(frame);
}
BENCHMARK(levelFrameDrawn)->Arg(1)->Arg(20)->Arg(24)->Arg(29)->Unit(benchmark::kMicrosecond);

// The drawing alone of a level frame whose picture changes (the paper bobs).
void levelDrawOnly(benchmark::State& state) {
    Drawn g;
    if (!g.start(state, 1)) return;
    for (auto _ : state) {
        state.PauseTiming();
        g.engine.frame(1.0f / 60.0f);
        state.ResumeTiming();
        g.target.draw(g.engine.world());
    }
}
BENCHMARK(levelDrawOnly)->Unit(benchmark::kMicrosecond);

// The menu standing still: the frame is found unchanged and not drawn again.
void menuFrameUnchanged(benchmark::State& state) {
    Drawn g;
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
    Drawn g;
    if (!g.start(state, 1)) return;
    for (auto _ : state) {
        g.engine.requestScene(1);
        g.engine.frame(1.0f / 60.0f);
        g.target.draw(g.engine.world());
    }
    state.counters["rasterised"] = static_cast<double>(g.target.renderer().art().rasterised());
}
BENCHMARK(levelSceneLoad)->Unit(benchmark::kMicrosecond);

// A whole level frame drawn every time (nothing skipped, nothing drawn in part), after a first
// sight. Args: the level; 1 when the back layers may come from their picture, 0 when every
// sprite is drawn from nothing (as in a frame where the camera moves).
void levelFullRedraw(benchmark::State& state) {
    Drawn g;
    if (!g.start(state, static_cast<int>(state.range(0)))) return;
    g.target.renderer().setLayerCache(state.range(1) != 0);
    for (auto _ : state) {
        g.target.renderer().invalidate();
        g.target.draw(g.engine.world());
    }
    state.counters["cached"] = static_cast<double>(g.target.renderer().cachedSprites());
}
BENCHMARK(levelFullRedraw)
    ->Args({1, 1})
    ->Args({20, 1})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
