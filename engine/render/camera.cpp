#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/object/world.hpp"

namespace eng {

void Camera::reflect(ClassBuilder<Camera>& c) {
    c.field("orthographicSize", &Camera::orthographicSize)
        .field("aspect", &Camera::aspect)
        .field("background", &Camera::background);
}

void Camera::prepare(std::vector<std::string>& problems) {
    if (!std::isfinite(orthographicSize) || orthographicSize == 0)
        problems.push_back("orthographicSize: must be a non-zero number");
    if (!std::isfinite(aspect) || aspect < 0) problems.push_back("aspect: must be 0 or more");
}

Camera* mainCamera(const World& world) {
    GameObject* o = world.findByTag("MainCamera").get();
    if (!o) return nullptr;
    Camera* c = o->get<Camera>();
    return c && c->enabled() ? c : nullptr;
}

CameraView mainCameraView(const World& world, int targetW, int targetH) {
    CameraView view;
    const Camera* cam = mainCamera(world);
    view.viewport = fitViewport(targetW, targetH, cam ? cam->aspect : 0);
    if (cam) {
        const GameObject& o = cam->gameObject();
        // A camera that follows in physics steps is drawn between its steps, like the bodies.
        Engine* engine = world.engine();
        float alpha = engine ? engine->clock().interpolation() : 1.0f;
        view.centre = o.position().xy() + world.steppedDrawOffset(o, std::clamp(alpha, 0.0f, 1.0f));
        view.size = cam->orthographicSize;
    }
    return view;
}

}  // namespace eng
