#pragma once
#include <map>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/axis_touch_button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"

namespace eng {

/// Pointers (mouse, fingers, the script runner) on the on-screen controls. Pointer events are
/// queued and handled at the start of the next frame, in order, before the input layer reads
/// its sources. Each pointer captures the control it went down on until it comes up.
class UiSystem : public System {
  public:
    /// Plugs itself into the engine (and unplugs when destroyed).
    explicit UiSystem(Engine& engine);
    UiSystem(const UiSystem&) = delete;
    ~UiSystem() override;
    /// The newest live UI system, or nullptr.
    static UiSystem* current();

    /// Window size in pixels (default 1280 × 720).
    void setWindowSize(int w, int h);
    const CanvasMapping& mapping() const { return mapping_; }

    // Pointer events in window pixels (origin top-left, y down); `id` tells pointers apart.
    void pointerDown(int id, Vec2 windowPx);
    void pointerMove(int id, Vec2 windowPx);
    void pointerUp(int id, Vec2 windowPx);

    /// A pointer goes down directly on the control of `control` in the next frame, bypassing the
    /// hit test. False (and nothing queued) when the object has no control, or it is inactive in
    /// the hierarchy, disabled or not interactable.
    bool pressObject(Ref control, int pointerId);
    /// The pointer comes up on whatever it holds in the next frame; a held Button clicks.
    void releasePointer(int pointerId);

    /// The control that would take a pointer going down here: nullptr when there is none, or
    /// the top-most element there is a blocking image or a control that takes no touches.
    Control* hitTest(Vec2 windowPx) const;
    /// The control pointer `id` holds, or nullptr.
    Control* held(int pointerId) const;
    /// True once a finger (any pointer but the mouse's, id 0; a script's taps count) went
    /// down, in any scene.
    bool touched() const { return touched_; }
    static constexpr int kMousePointer = 0;

    /// The control keyboard and gamepad moves have reached (drawn with a ring), or nullptr.
    Control* focused() const;

    /// UI elements in draw order for the current window (see collectUiElements).
    void collectElements(std::vector<UiElement>& out) const;

    void beginFrame(float unscaledDt) override;
    void sceneUnloaded() override;

  private:
    enum class Kind { Down, Move, Up, Press, Release };
    struct Event {
        Kind kind;
        int id;
        Vec2 pos;
        Ref target;
    };
    struct Pointer {
        // Every control on the object it went down on (a resume button that also drives an
        // axis gets both); empty: it went down on nothing, or on a blocking image.
        std::vector<HandleBase> controls;
        Vec2 pos;
    };
    void handle(const Event& e);
    void grab(int id, Control* c, Vec2 pos);  // c and every other control on its object
    void letGo(int id, bool tap);
    void dropHolds(bool all);
    void drive(float dt);
    Control* controlOn(const GameObject& o) const;
    void navigate(Nav n);
    void focusables(std::vector<std::pair<Control*, Rect>>& out) const;

    Engine& engine_;
    CanvasMapping mapping_;
    std::vector<Event> queue_;
    std::map<int, Pointer> pointers_;
    std::vector<Handle<AxisTouchButton>> driven_;
    unsigned unloads_ = 0;  // bumped by every scene unload
    bool touched_ = false;
    HandleBase focus_;
    std::vector<HandleBase> history_;  // earlier focus, newest last, for when a dialog closes
    static constexpr int kFocusPointer = -1000;  // the keys' own pointer, for confirm
    mutable std::vector<UiElement> scratch_;
};

}  // namespace eng
