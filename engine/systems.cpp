#include "engine/systems.hpp"

#include "engine/anim/anim_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

StandardSystems::StandardSystems(Engine& engine) : engine_(engine) {
    ui_ = std::make_unique<UiSystem>(engine);  // plugs itself in
    physics_ = std::make_unique<PhysicsSystem>(engine.world());
    anim_ = std::make_unique<AnimSystem>();
    audio_ = std::make_unique<AudioSystem>();
    engine.addSystem(physics_.get());
    engine.addSystem(anim_.get());
    engine.addSystem(audio_.get());
    // No platform SDK can be installed here: the local stand-ins serve, the leaderboard kept
    // beside the preferences.
    if (!engine.hasSdks())
        engine.setSdks(std::make_unique<sdk::LocalSdks>(
            engine.world(), engine.input(), sdk::LocalSdks::leaderboardPathFor(engine.config().prefsPath)));
}

StandardSystems::~StandardSystems() {
    engine_.removeSystem(audio_.get());
    engine_.removeSystem(anim_.get());
    engine_.removeSystem(physics_.get());
}

}  // namespace eng
