/*
 * The first instance created claims the static handle and is kept; later ones destroy themselves,
 * and scene 0 ends the kept one.
 */
#include "menu/single_audio.hpp"

#include "common/engine_access.hpp"

namespace game {

eng::Handle<SingleAudio> SingleAudio::instance;

void SingleAudio::onCreate() {
    if (instance && instance.get() != this) {
        world().destroyAtFrameEnd(object());
        return;
    }
    instance = this;
    world().keep(object());
}

void SingleAudio::onUpdate() {
    if (activeScene() == 0) world().destroyAtFrameEnd(object());
}

void SingleAudio::onDestroy() {
    // A duplicate on its way out must not clear the kept one's handle.
    if (instance.get() == this) instance = nullptr;
}

}  // namespace game
