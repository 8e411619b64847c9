#pragma once
#include <memory>
#include <string>

#include "engine/object/ref.hpp"

namespace eng {
class Engine;
}

namespace app::script {

/// What the script runner needs from the UI and render layers: pointers on on-screen controls
/// and screenshots. Tests put a recording stand-in in its place.
class Devices {
  public:
    enum class Press { Held, Ignored, NoUi };
    virtual ~Devices() = default;
    /// A pointer goes down on `control` (it reaches the control in the next frame). Ignored when
    /// the control is inactive or takes no touches.
    virtual Press pressPointer(eng::Ref control, int pointerId) = 0;
    /// The pointer comes up wherever it is.
    virtual void releasePointer(int pointerId) = 0;
    /// Renders the current frame to a 1280x720 PNG; false with `error` when it cannot.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
};

/// The engine's own UI system (none: NoUi) and screenshot renderer.
std::unique_ptr<Devices> engineDevices(eng::Engine& engine);

}  // namespace app::script
