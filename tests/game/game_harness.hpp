#pragma once
// A whole game in a test: the real assets, every system (silent), an in-memory store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "game/game_settings.hpp"

namespace game::test {

inline eng::EngineConfig harnessConfig() {
    eng::registerEngineClasses();
    registerGameClasses();
    eng::EngineConfig c;
    c.assets = PAPERDOOR_ASSETS;
    return c;
}

struct GameHarness {
    eng::Engine engine{harnessConfig()};

    GameHarness() { setUp(); }
    /// The same on an engine of its own configuration (a store in a file, say).
    explicit GameHarness(eng::EngineConfig config) : engine(std::move(config)) { setUp(); }

    void setUp() {
        eng::makeStandardSystems(engine);
        applyGameSettings(engine);
        eng::Log::instance().clear();
        std::vector<std::string> errors;
        EXPECT_TRUE(engine.loadScene(0, errors)) << (errors.empty() ? "" : errors.front());
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// Stores the level and enters the level scene, as Play does; runs its first frame.
    void enterLevel(int level) {
        engine.prefs().setInt("levels", level);
        engine.requestScene(1);
        frames(2);
    }

    GameManager& gm() { return *GameManager::Instance; }
    /// One of the engine's systems (every standard one is there).
    template <class T>
    T& system() {
        return *engine.system<T>();
    }
    eng::Ref find(const char* name) { return engine.world().findByName(name); }
    eng::Ref findTag(const char* tag) { return engine.world().findByTag(tag); }
    std::string text(const char* name) {
        eng::Ref o = find(name);
        if (!o) return "<none>";
        auto* l = o->get<eng::Label>();
        return l ? l->text : "<no label>";
    }
    std::string title() { return text("GameLevelText"); }
    /// Every scene object with that name, active or not (the game's lookups skip inactive ones).
    std::vector<eng::Ref> allNamed(std::string_view name) {
        std::vector<eng::Ref> out;
        std::function<void(eng::Ref)> visit = [&](eng::Ref r) {
            if (r->name() == name) out.push_back(r);
            for (const eng::Ref& c : r->children()) visit(c);
        };
        for (const eng::Ref& r : engine.world().roots(eng::Realm::Scene)) visit(r);
        return out;
    }
};

}  // namespace game::test
