// The sound and music switches, in the menu as labels and in the level as icons.
#include "common/engine_access.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/audio_manager.hpp"

namespace game {

namespace {
const eng::Colour kGrey{0.5f, 0.5f, 0.5f, 1};
const eng::Colour kWhite{1, 1, 1, 1};

// Expects the named object to be present, with the Label on its first child.
eng::Label& firstChildLabel(const GameBehaviour& gm, const char* name) {
    return need<eng::Label>(gm.find(name)->child(0));
}
}  // namespace

// Flips the stored switch, then lets setSoundColor redraw it from the store.
void GameManager::muteSound() {
    if (prefs().getInt("ismute", 0) != 0) {
        logInfo("unmuted");
        // Must be written before the click: playerSound reads this key and would stay silent.
        // Muting plays no click.
        prefs().setInt("ismute", 0);
        audiomanager->playerSound("uiclick", 1.0f);
    } else {
        logInfo("muted");
        prefs().setInt("ismute", 1);
    }
    setSoundColor();
}

// On the level scene the object itself carries the icon, grey when off. Elsewhere its first child
// carries a label naming what a tap will do, so "Sound On" shows while the sound is off.
void GameManager::setSoundColor() {
    bool off = prefs().getInt("ismute", 0) != 0;
    eng::Ref sound = find("Sound");
    if (activeScene() == 1)
        need<eng::Image>(sound).colour = off ? kGrey : kWhite;
    else
        need<eng::Label>(sound->child(0)).text = off ? "Sound On" : "Sound Off";
}

void GameManager::muteMusic() {
    // Taken before the store is flipped, since the branches below need the old state: wasOff means
    // the music now starts.
    bool wasOff = prefs().getInt("ismusicmute", 0) != 0;
    logInfo(wasOff ? "unmuted" : "muted");
    prefs().setInt("ismusicmute", wasOff ? 0 : 1);
    if (activeScene() == 1) {
        // Reads the new value back from the store, so it has to come after the write.
        setMusicColor();
        auto& music = need<eng::AudioSource>(find("SingleAudio"));
        if (wasOff)
            music.play();
        else
            music.stop();
    } else if (activeScene() == 0) {
        // As with the sound label, the text names the next tap: music that has just started shows
        // "Music Off".
        firstChildLabel(*this, "Music").text = wasOff ? "Music Off" : "Music On";
        auto& music = need<eng::AudioSource>(findTag("MainCamera"));
        if (wasOff)
            music.play();
        else
            music.stop();
    }
    // This click depends on the sound switch alone, so it is heard even when the music has just
    // been muted.
    audiomanager->playerSound("uiclick", 1.0f);
}

void GameManager::menuMusicbutton() {
    bool off = prefs().getInt("ismusicmute", 0) != 0;
    firstChildLabel(*this, "Music").text = off ? "Music On" : "Music Off";
    logInfo(off ? "unmuted" : "muted");
}

void GameManager::menuSoundbutton() {
    bool off = prefs().getInt("ismute", 0) != 0;
    firstChildLabel(*this, "Sound").text = off ? "Sound On" : "Sound Off";
    logInfo(off ? "unmuted" : "muted");
}

void GameManager::updatesoundtext() {
    menuMusicbutton();
    menuSoundbutton();
}

// Brings the level's music and its icon into line with the stored switch. Music already playing is
// left alone, so it does not start over.
void GameManager::checkaudio() {
    auto& music = need<eng::AudioSource>(find("SingleAudio"));
    if (prefs().getInt("ismusicmute", 0) != 0) {
        logInfo("muted");
        music.stop();
    } else {
        logInfo("unmuted");
        if (!music.isPlaying()) music.play();
    }
    setMusicColor();
}

void GameManager::setMusicColor() {
    bool off = prefs().getInt("ismusicmute", 0) != 0;
    need<eng::Image>(find("Music")).colour = off ? kGrey : kWhite;
}

}  // namespace game
