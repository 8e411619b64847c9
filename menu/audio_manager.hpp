#pragma once
#include <string>

#include "common/engine_access.hpp"
#include "engine/base/random.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {
class AudioSource;
}

namespace game {

/// The sound-effect player: plays a short effect chosen by its sound name.
class AudioManager : public GameBehaviour {
    ENG_BEHAVIOUR(AudioManager)
    static void reflect(eng::ClassBuilder<AudioManager>& c);

    static eng::Handle<AudioManager> Instance;
    bool isMute = false;

private:
    // Empty until onStart fills it from the same object.
    eng::Handle<eng::AudioSource> audiosrc;

public:
    // Clip names, kept apart from the names callers use: "uiclick" plays this one.
    std::string ui_Click = "click";
    std::string red_button = "redbutton";
    std::string Poster = "poster";

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void playerSound(const std::string& sound, float vol);
    /// The random source of the feel sounds it plays (menu/feel_sounds.cpp): its own stream,
    /// started afresh from the run's seed for each player, so the level's draws are untouched.
    eng::Random& feelRandom() { return feelRandom_; }

private:
    eng::Random feelRandom_;
};

}  // namespace game
