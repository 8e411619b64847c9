#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The level-music holder: one lives on across level reloads, and it goes in the menu.
class SingleAudio : public GameBehaviour {
    ENG_BEHAVIOUR(SingleAudio)
    static void reflect(eng::ClassBuilder<SingleAudio>& c) { c.staticField("instance", &instance); }

    static eng::Handle<SingleAudio> instance;

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
};

}  // namespace game
