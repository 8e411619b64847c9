/*
 * Finds the tagged camera and turns it into the view a frame is drawn with: its aspect fits the
 * viewport, then its drawn position and size fill in the rest.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/object/world.hpp"

namespace eng {

void Camera::reflect(ClassBuilder<Camera>& c) {
    c.field("orthographicSize", &Camera::orthographicSize)
        .field("aspect", &Camera::aspect)
        .field("background", &Camera::background);
}

void Camera::prepare(std::vector<std::string>& problems) {
    // Zero would leave no visible height; a negative size passes, as it turns the picture.
    if (!std::isfinite(orthographicSize) || orthographicSize == 0)
        problems.push_back("orthographicSize: must be a non-zero number");
    if (!std::isfinite(aspect) || aspect < 0) problems.push_back("aspect: must be 0 or more");
}

Camera* mainCamera(const World& world) {
    GameObject* o = world.findByTag("MainCamera").get();
    if (!o) return nullptr;
    Camera* c = o->get<Camera>();
    // Just the one object the lookup returned is tried: if its camera is disabled, there is none.
    return c && c->enabled() ? c : nullptr;
}

CameraView mainCameraView(const World& world, int targetW, int targetH, float alpha) {
    CameraView view;
    const Camera* cam = mainCamera(world);
    view.viewport = fitViewport(targetW, targetH, cam ? cam->aspect : 0);
    if (cam) {
        view.centre = world.drawnPosition(cam->gameObject(), alpha);
        view.size = cam->orthographicSize;
    }
    return view;
}

}  // namespace eng
