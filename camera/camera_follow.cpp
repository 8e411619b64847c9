/*
 * Moves its object toward the player on each fixed step by a fraction of the gap that is left. The
 * start handler must run first, since it finds the target and picks the offset that the steps add
 * to it.
 */
#include "camera/camera_follow.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "game/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

void CameraFollow::onStart() {
    world().markSteppedMover(object());  // drawn between its steps, so the picture does not judder
    target = findTag("player");
    offset = GameManager::Instance->getCurrentLevel() == 29 ? eng::Vec3{0.4f, 10.28f, -1}
                                                             : eng::Vec3{0.4f, 0.5f, -1};
}

void CameraFollow::onFixedUpdate() {
    if (GameManager::isSkip) return;
    eng::Vec3 desired = target->position() + offset;
    eng::Vec3 current = gameObject().position();
    // With smoothspeed 0.1 and a gap of 10 units the object moves 1 unit, then 0.9 if the target
    // stands still. The clamp keeps it from overshooting or backing away.
    float t = std::clamp(smoothspeed, 0.0f, 1.0f);
    gameObject().setPosition(current + (desired - current) * t);
}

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
    if (activeScene() == 0 && input().backKeyDown()) {
        if (engine().services().quit) engine().services().quit();
    }
}

}  // namespace game
