/*
 * Plays short effects by sound name and keeps one player reachable through Instance. The first
 * player created claims Instance and survives scene changes. The audio source is looked up in
 * onStart, so playerSound must not be asked for a sound before that.
 */
#include "menu/audio_manager.hpp"

#include "common/engine_access.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/engine.hpp"

namespace game {

eng::Handle<AudioManager> AudioManager::Instance;

void AudioManager::reflect(eng::ClassBuilder<AudioManager>& c) {
    c.staticField("Instance", &Instance)
        .field("isMute", &AudioManager::isMute)
        .field("audiosrc", &AudioManager::audiosrc, eng::Private)
        .field("ui_Click", &AudioManager::ui_Click)
        .field("red_button", &AudioManager::red_button)
        .field("Poster", &AudioManager::Poster);
}

void AudioManager::onCreate() {
    feelRandom_.seed(engine().config().seed ^ 0x5EEDF00Du);
    // The first player lives on across scene loads; later ones stay with their scene.
    if (!Instance) {
        Instance = this;
        world().keep(object());
    }
}

void AudioManager::onStart() {
    audiosrc = handleOf<eng::AudioSource>(object());
}

void AudioManager::onDestroy() {
    // Only the holder clears Instance, so a later scene's player going away does not unset the one
    // that was kept.
    if (Instance.get() == this) Instance = nullptr;
}

void AudioManager::playerSound(const std::string& sound, float vol) {
    // Muting is tested before the name, so an unknown name is reported only while sound is on.
    if (prefs().getInt("ismute", 0) != 0) {
        logInfo("sound muted");
        return;
    }
    if (isMute) return;
    const std::string* clip = nullptr;
    if (sound == "uiclick")
        clip = &ui_Click;
    else if (sound == "redbutton")
        clip = &red_button;
    else if (sound == "Poster")
        clip = &Poster;
    if (!clip) {
        eng::logError("There is no sound with the given name: " + sound);
        return;
    }
    audiosrc->playOneShot(*clip, vol);
}

}  // namespace game
