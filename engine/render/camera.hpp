#pragma once
#include "engine/reflect/reflect.hpp"
#include "engine/render/view.hpp"

namespace eng {

class World;

/// An orthographic camera at its object's world position. The main camera is the one on the
/// first active object tagged "MainCamera".
class Camera : public Behaviour {
    ENG_BEHAVIOUR(Camera)
    static void reflect(ClassBuilder<Camera>& c);

    /// Half the visible height, world units; negative shows the picture turned by 180 degrees.
    float orthographicSize = 12;
    /// Width / height of the picture; 0 takes the window's, anything else letterboxes.
    float aspect = 0;
    Colour background{0.12f, 0.13f, 0.17f, 1};

    void prepare(std::vector<std::string>& problems) override;
};

/// The main camera, or none when no active "MainCamera" object has an enabled Camera.
Camera* mainCamera(const World& world);

/// The main camera's view onto a target of w × h pixels (a default view at the origin when there
/// is no main camera), `alpha` (0..1) of a fixed step past the last one: a camera that follows in
/// steps is drawn between its stepped poses, like the bodies.
CameraView mainCameraView(const World& world, int targetW, int targetH, float alpha = 1.0f);

}  // namespace eng
