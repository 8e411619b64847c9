#pragma once
// What the game benchmarks share: the game's engine with its standard systems on the real
// scenes, started in the menu or on a level, and the player's run through a level.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/object/world.hpp"

namespace benchgame {

inline eng::EngineConfig config() {
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig c;
    c.assets = PAPERDOOR_ASSETS;
    return c;
}

/// The game with its standard systems, not yet in a scene.
struct Game {
    eng::Engine engine{config()};

    Game() { eng::makeStandardSystems(engine); }

    /// The menu scene, then (level > 0) the level scene on that level, run for a second of
    /// frames. False, with the state told why, when a scene does not load.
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
        return true;
    }

    /// The keys of frame `frame` of a run: right most of the time, back left now and then, a
    /// jump every 45 frames.
    void run(long frame) {
        eng::Input& in = engine.input();
        bool right = frame % 240 < 170;
        in.setKey(eng::Key::Right, right);
        in.setKey(eng::Key::Left, !right);
        in.setKey(eng::Key::Space, frame % 45 == 0);
    }

    /// The world's edges are open: a character that fell off starts over. `player` is looked
    /// up while it is none.
    void respawnIfFallen(eng::Ref& player) {
        if (!player) player = engine.world().findByTag("player");
        if (player && player->position().y < -12) player->setPosition(eng::Vec2{-17.29f, 0});
    }
};

}  // namespace benchgame
