/*
 * Turns an event in a level into a clip name and plays it through the sound-effect player's audio
 * source. Both public functions work from soundOf: playFeel draws a variant and a volume, and
 * isFeelClip recognises the resulting names. A muted or missing player returns before any draw, so
 * silent events do not advance the random stream.
 */
#include "menu/feel_sounds.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/engine.hpp"
#include "menu/audio_manager.hpp"

namespace game {

namespace {

struct Sound {
    const char* clip;
    int variants;  // clips "<clip>-1".."<clip>-N" in the sound book; 1: the clip itself
};

Sound soundOf(Feel what) {
    switch (what) {
        case Feel::Jump: return {"jump", 3};
        case Feel::Land: return {"land", 3};
        case Feel::Spike: return {"spike", 3};
        case Feel::Respawn: return {"respawn", 1};
        case Feel::Paper: return {"paper", 3};
        case Feel::Door: return {"door", 1};
        case Feel::Clear: return {"clear", 1};
        case Feel::Trick: return {"trick", 1};
    }
    return {"", 1};
}

// isFeelClip checks only the effects listed here, so a new Feel has to be added here as well as in
// soundOf.
constexpr Feel kAll[] = {Feel::Jump,  Feel::Land, Feel::Spike, Feel::Respawn,
                         Feel::Paper, Feel::Door, Feel::Clear, Feel::Trick};

}  // namespace

bool isFeelClip(std::string_view clip) {
    for (Feel f : kAll) {
        const Sound s = soundOf(f);
        if (clip == s.clip) return true;
        const std::string_view stem(s.clip);
        // Needs at least one character after the dash: jump-2 matches, jump- and jumpy do not.
        if (s.variants > 1 && clip.size() > stem.size() + 1 && clip.starts_with(stem) &&
            clip[stem.size()] == '-')
            return true;
    }
    return false;
}

void playFeel(eng::Engine& engine, Feel what) {
    AudioManager* player = AudioManager::Instance.get();
    if (!player || engine.prefs().getInt("ismute", 0) != 0 || player->isMute) return;
    auto* source = player->gameObject().get<eng::AudioSource>();
    if (!source) return;
    const Sound s = soundOf(what);
    eng::Random& random = player->feelRandom();
    std::string clip = s.clip;
    if (s.variants > 1) clip.append("-").append(std::to_string(random.range(1, s.variants + 1)));
    // A draw of 0 gives 0.85 and a draw of 15 gives 1.00.
    const float volume = 0.85f + 0.01f * static_cast<float>(random.range(0, 16));
    source->playOneShot(clip, volume);
}

}  // namespace game
