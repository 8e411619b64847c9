// One frame of the level scene with the character running and jumping about: frame and physics
// handlers, contacts and zones, animation and silent audio; nothing is drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/object/world.hpp"
#include "engine/systems.hpp"

namespace {

eng::EngineConfig config() {
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig c;
    c.assets = PAPERDOOR_ASSETS;
    return c;
}

// The argument is the frame rate: 60 as the game runs, 50 for a physics step in every frame.
void levelFrame(benchmark::State& state) {
    const float dt = 1.0f / static_cast<float>(state.range(0));
    eng::Engine engine{config()};
    eng::makeStandardSystems(engine);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) {
        state.SkipWithError(errors.empty() ? "menu scene" : errors.front().c_str());
        return;
    }
    engine.prefs().setInt("levels", 1);
    engine.requestScene(1);
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);

    eng::Input& in = engine.input();
    eng::Ref player = engine.world().findByTag("player");
    float lastX = player ? player->position().x : 0;
    long frame = 0, moving = 0;
    for (auto _ : state) {
        // Runs right, turns back now and then, and jumps: pits and spikes send it back.
        bool right = frame % 240 < 170;
        in.setKey(eng::Key::Right, right);
        in.setKey(eng::Key::Left, !right);
        in.setKey(eng::Key::Space, frame % 45 == 0);
        engine.frame(dt);
        ++frame;
        if (!player) player = engine.world().findByTag("player");
        if (!player) continue;
        eng::Vec3 p = player->position();
        if (p.x != lastX) ++moving;
        lastX = p.x;
        // The world's edges are open: one that ran off starts over.
        if (p.y < -12) player->setPosition(eng::Vec2{-17.29f, 0});
    }
    state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(frame);
}
BENCHMARK(levelFrame)->Arg(60)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
