/*
 * Hides its own object at the start when quitting is not offered, and otherwise clicks and calls
 * the quit service if one is set.
 */
#include "menu/quit_control.hpp"

#include "menu/audio_manager.hpp"

namespace game {

void QuitControl::onStart() {
    if (!engine().services().quitOffered) gameObject().setActive(false);
}

void QuitControl::Quit() {
    if (AudioManager* a = AudioManager::Instance.get()) a->playerSound("uiclick", 1.0f);
    if (engine().services().quit) engine().services().quit();
}

}  // namespace game
