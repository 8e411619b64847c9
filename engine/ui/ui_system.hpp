#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/axis_touch_button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"

namespace eng {

/// What a pointer going down at a point reaches (see UiSystem::hitAt for the rule).
struct Hit {
    /// The control that takes the pointer, or nullptr.
    Control* control = nullptr;
    /// The element that decided: the control's object, a panel that blocks the point, or a
    /// control that takes no touches; nullptr when nothing is there (or the point is off-screen).
    GameObject* object = nullptr;
    /// Says what was hit, for messages: "nothing", "off-screen", "Jump", "BlackPanel (a panel
    /// that blocks pointers)", "Locked (takes no touches)".
    std::string describe() const;
    bool offScreen = false;
};

/// Pointers (mouse, fingers, the script runner) on the on-screen controls. Pointer events are
/// queued and handled at the start of the next frame, in order, before the input layer reads
/// its sources. Each pointer holds the control it went down on until it comes up, leaves the
/// window or is cancelled; a finger holding a HoldButton that slides onto another HoldButton
/// lets go of the first and holds the second (left and right without lifting the thumb).
class UiSystem : public System {
public:
    /// More pointers than this at once are ignored (their downs do nothing).
    static constexpr std::size_t kMaxPointers = 16;

    /// Plugs itself into the engine (and unplugs when destroyed).
    explicit UiSystem(Engine& engine);
    UiSystem(const UiSystem&) = delete;
    ~UiSystem() override;

    /// Window size in pixels (default 1280 × 720). The canvas covers the whole window.
    void setWindowSize(int w, int h);
    const CanvasMapping& mapping() const { return mapping_; }

    // Pointer events in window pixels (origin top-left, y down); `id` tells pointers apart.
    // A down outside the window (or at a coordinate that is not a number) is ignored; a move
    // outside it lets go of what the pointer holds, without a tap.
    void pointerDown(int id, Vec2 windowPx);
    void pointerMove(int id, Vec2 windowPx);
    void pointerUp(int id, Vec2 windowPx);
    /// The pointer lets go of what it holds without a tap (focus lost, touch cancelled).
    void pointerCancel(int id);

    /// A pointer goes down at the centre of `control`'s rectangle in the next frame, through the
    /// same hit test as any other pointer. False (and nothing queued) when something else would
    /// take the pointer there: the object has no control, it takes no touches, or it is covered.
    bool pressObject(Ref control, int pointerId);
    /// The pointer comes up where it is in the next frame; a held Button under it clicks.
    void releasePointer(int pointerId);

    /// The hit test, the one rule every pointer goes through. The top-most UI element under the
    /// point (canvases by sortOrder, then draw order) decides:
    /// - an element with an enabled control, or any element below one in the hierarchy (the
    ///   control's pictures, labels and decoration), reaches that nearest control; if it takes
    ///   no touches (not interactable, or inactive) the pointer reaches nothing, and nothing
    ///   under it either;
    /// - an Image with blocksPointer outside every control is a panel: it swallows the pointer;
    /// - anything else (labels, see-through images, empty rectangles) lets it through to what
    ///   lies below.
    /// Where nothing decides, a control whose hitScale reaches beyond its drawn rectangle takes
    /// the point (the nearest one by centre), so a thumb a little off the art still lands.
    Hit hitAt(Vec2 windowPx) const;
    /// The control that would take a pointer going down here, or nullptr.
    Control* hitTest(Vec2 windowPx) const { return hitAt(windowPx).control; }
    /// The control pointer `id` holds, or nullptr.
    Control* held(int pointerId) const;
    /// True once a finger (any pointer but the mouse's, id 0; a script's taps count) went
    /// down, in any scene.
    bool touched() const { return touched_; }
    static constexpr int kMousePointer = 0;

    /// The control keyboard and gamepad moves have reached (drawn with a ring), or nullptr.
    Control* focused() const;

    /// Number of pointers down now.
    std::size_t pointersDown() const { return pointers_.size(); }
    /// UI elements in draw order for the current window (see collectUiElements).
    void collectElements(std::vector<UiElement>& out) const;

    void beginFrame(float unscaledDt) override;
    void sceneUnloaded() override;

private:
    enum class Kind { Down, Move, Up, Cancel };
    struct Event {
        Kind kind;
        int id;
        Vec2 pos;
    };
    struct Pointer {
        // Every control on the object it went down on (a resume button that also drives an
        // axis gets both); empty: it went down on nothing, or on a blocking panel.
        std::vector<HandleBase> controls;
        Vec2 pos;
    };
    void handle(const Event& e);
    void move(int id, Vec2 pos);
    void grab(int id, Control* c, Vec2 pos);  // c and every other control on its object
    void letGo(int id, bool tap);
    void dropHolds(bool all);
    void drive(float dt);
    bool onScreen(Vec2 p) const;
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
