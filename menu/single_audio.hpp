#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The level-music holder: one lives on across level reloads, and it goes in the menu.
class SingleAudio : public GameBehaviour {
    ENG_BEHAVIOUR(SingleAudio)
    static void reflect(eng::ClassBuilder<SingleAudio>& c) { c.staticField("instance", &instance); }

    // The holder kept across level reloads: the next scene's own copy sees it and goes.
    static eng::Handle<SingleAudio> instance;

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
};

}  // namespace game
