#include "camera/adjust_screen.hpp"

#include "common/engine_access.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"

namespace game {

void AdjustScreen::onStart() {
    if (activeScene() != 0) {
        need<eng::Camera>(findTag("MainCamera")).aspect = 1.7777778f;
        return;
    }
    auto& music = need<eng::AudioSource>(findTag("MainCamera"));
    if (prefs().getInt("ismusicmute", 0) != 0) {
        logInfo("muted");
        music.stop();
    } else {
        logInfo("unmuted");
        music.play();
    }
}

void AdjustScreen::onUpdate() {
    // The Controls page takes the back key itself: there it closes the page or cancels a key
    // capture instead of quitting.
    if (activeScene() == 0 && !find("Controls Page") && input().takeBackKey()) {
        if (engine().services().quit) engine().services().quit();
    }
}

}  // namespace game
