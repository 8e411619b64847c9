// One frame of the level scene with the character running and jumping about: frame and physics
// handlers, contacts and zones, animation and silent audio; nothing is drawn.
#include "game_setup.hpp"

namespace {

// The argument is the frame rate: 60 as the game runs, 50 for a physics step in every frame.
void levelFrame(benchmark::State& state) {
    const float dt = 1.0f / static_cast<float>(state.range(0));
    benchgame::Game g;
    if (!g.start(state, 1)) return;
    eng::Ref player = g.engine.world().findByTag("player");
    float lastX = player ? player->position().x : 0;
    long frame = 0, moving = 0;
    for (auto _ : state) {
        // Pits and spikes send it back.
        g.run(frame);
        g.engine.frame(dt);
        ++frame;
        if (!player) player = g.engine.world().findByTag("player");
        if (!player) continue;
        float x = player->position().x;
        if (x != lastX) ++moving;
        lastX = x;
        g.respawnIfFallen(player);
    }
    state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(frame);
}
BENCHMARK(levelFrame)->Arg(60)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
