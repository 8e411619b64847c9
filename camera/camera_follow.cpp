#include "camera/camera_follow.hpp"

#include <algorithm>

#include "common/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

namespace {
// From the character to the camera.
constexpr eng::Vec3 kOffset{0.4f, 0.5f, -1};
constexpr eng::Vec3 kLevel29TowerOffset{0.4f, 10.28f, -1};  // looking up the tower
}  // namespace

void CameraFollow::onStart() {
    target = findTag("player");
    switch (GameManager::Instance->getCurrentLevel()) {
        case 29: offset = kLevel29TowerOffset; break;
        default: offset = kOffset; break;
    }
}

void CameraFollow::onFixedUpdate() {
    if (!GameManager::isSkip) {
        eng::Vec3 desired = target->position() + offset;
        eng::Vec3 current = gameObject().position();
        float t = std::clamp(smoothspeed, 0.0f, 1.0f);
        gameObject().setPosition(current + (desired - current) * t);
    }
    // Drawn between its steps like the bodies, so the picture does not judder.
    world().steppedTo(gameObject(), gameObject().position().xy());
}

}  // namespace game
