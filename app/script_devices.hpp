#pragma once
#include <memory>
#include <string>

#include "engine/object/ref.hpp"
#include "engine/ui/rect.hpp"

namespace eng {
class Engine;
}

namespace app::script {

/// What the script runner needs from the UI and render layers: the screen's shape, where things
/// are on it, pointers through the hit test, and screenshots. Tests put a recording stand-in in
/// its place. Positions are window pixels (origin top-left, y down).
class Devices {
public:
    enum class Pointer { Down, Move, Up };
    virtual ~Devices() = default;
    /// The headless screen is w × h pixels from now on (1280 × 720 until told).
    virtual void setWindow(int w, int h) = 0;
    /// Where `target` is on screen: a UI element's rectangle, or else the box around what a
    /// world object draws, through the main camera. False when it has neither.
    virtual bool screenRect(eng::Ref target, eng::Rect& out) = 0;
    /// The object whose control a pointer going down at `p` would reach (none when no control
    /// takes it), and in `what` a few words on what is there, for messages.
    virtual eng::Ref reach(eng::Vec2 p, std::string& what) = 0;
    /// A pointer event, handled at the start of the next frame like a mouse's or a finger's.
    /// False when no UI layer is running to take it.
    virtual bool pointer(Pointer kind, int id, eng::Vec2 p) = 0;
    /// Renders the current frame to a PNG of the screen's size; false with `error` when it
    /// cannot.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    /// A script line that changes the game without an input (call, place, pref, load) is about
    /// to run: a session recording keeps it.
    virtual void note(const std::string& line) { (void)line; }
};

/// The engine's own UI system (none: NoUi) and screenshot renderer.
std::unique_ptr<Devices> engineDevices(eng::Engine& engine);

}  // namespace app::script
