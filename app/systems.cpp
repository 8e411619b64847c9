#include "app/systems.hpp"

#include "engine/anim/anim_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

void makeStandardSystems(Engine& engine) {
    engine.makeSystem<UiSystem>(engine);
    engine.makeSystem<PhysicsSystem>(engine);
    engine.makeSystem<AnimSystem>(engine);
    engine.makeSystem<AudioSystem>(engine);
    // No platform SDK can be installed here: the local stand-ins serve, the leaderboard kept
    // beside the preferences.
    if (!engine.hasSdks())
        engine.setSdks(std::make_unique<sdk::LocalSdks>(
            engine.world(), engine.input(),
            sdk::LocalSdks::leaderboardPathFor(engine.config().prefsPath)));
}

}  // namespace eng
