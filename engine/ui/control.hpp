#pragma once
#include <string>

#include "engine/reflect/reflect.hpp"

namespace eng {

class Input;
class UiSystem;

/// Base of the on-screen controls: something a pointer can go down on and hold. Several
/// pointers may hold one control; it counts as held until the last one lets go.
class Control : public Behaviour {
public:
    bool interactable = true;
    /// How far the hit area reaches beyond the drawn rectangle, as a scale about its centre
    /// (1: the drawn rectangle; read within 1..kMaxHitScale). The reach counts only where no
    /// other element takes or blocks the point (see UiSystem::hitAt): a small icon can take a
    /// whole thumb.
    float hitScale = 1;
    static constexpr float kMaxHitScale = 2;

    Control() = default;
    /// Copies (instantiate) start unheld.
    Control(const Control& o) : Behaviour(o), interactable(o.interactable), hitScale(o.hitScale) {}

    /// Held by at least one pointer (the renderer shades a pressed control).
    bool pressed() const { return holds_ > 0; }
    /// Active in the hierarchy, enabled and interactable: only then does it take touches.
    bool acceptsPointer() const { return interactable && isActiveAndEnabled(); }
    void onDestroy() override;

    /// A finger holding this control that slides onto another control that also slides moves
    /// its hold there (the left and right buttons).
    virtual bool slides() const { return false; }

    static void reflect(ClassBuilder<Control>& c) {
        c.field("interactable", &Control::interactable).field("hitScale", &Control::hitScale);
    }

protected:
    /// The first pointer went down on it.
    virtual void holdStarted() {}
    /// The last pointer left it (released, or the hold was dropped).
    virtual void holdEnded() {}
    /// A pointer came up while still on it (a click).
    virtual void tapped() {}
    /// Unique name of this control as an input source ("ui:<object>.<generation>:<slot>").
    std::string sourceId() const;
    /// The input of the engine running this control's world, if any.
    Input* input() const;

private:
    friend class UiSystem;
    void pointerDown();
    /// `over`: the pointer is still on the control, so the release is a tap.
    void pointerUp(bool over);
    int holds_ = 0;
    mutable std::string source_;
};

}  // namespace eng
