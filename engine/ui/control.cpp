/*
 * Counts the pointers holding a control and tells its subclass only about the first press and the
 * last release. HoldButton and JumpButton turn those two calls into input sources under
 * sourceId(), and the release goes to the axis or button name remembered at the press.
 */
#include "engine/ui/control.hpp"

#include "engine/engine.hpp"
#include "engine/ui/hold_button.hpp"

namespace eng {

Input* Control::input() const {
    GameObject* o = object().get();
    Engine* e = o ? o->world().engine() : nullptr;
    return e ? &e->input() : nullptr;
}

void Control::onDestroy() {
    if (holds_ == 0) return;
    // Cleared before the callback, so pressed() is already false inside holdEnded().
    holds_ = 0;
    holdEnded();
}

std::string Control::sourceId() const {
    if (source_.empty()) {
        const GameObject& o = gameObject();
        std::size_t slot = 0;
        while (slot < o.behaviourCount() && o.behaviour(slot) != this) ++slot;
        // Object index 12, generation 3 and slot 1 give "ui:12.3:1".
        source_ = "ui:" + std::to_string(o.ref().index()) + "." +
                  std::to_string(o.ref().generation()) + ":" + std::to_string(slot);
    }
    return source_;
}

void Control::pointerDown() {
    if (holds_++ == 0) holdStarted();
}

void Control::pointerUp(bool over) {
    if (holds_ == 0) return;
    // With two pointers down, the first release leaves the hold running but still counts as a tap
    // if it is over the control.
    if (--holds_ == 0) holdEnded();
    if (over) tapped();
}

void HoldButton::holdStarted() {
    fedAxis_ = axis;
    if (Input* in = input()) in->setAxisSource(fedAxis_, sourceId(), value);
}

void HoldButton::holdEnded() {
    if (Input* in = input()) in->clearAxisSource(fedAxis_, sourceId());
}

void JumpButton::holdStarted() {
    fedButton_ = button;
    if (Input* in = input()) in->setButtonSource(fedButton_, sourceId(), true);
}

void JumpButton::holdEnded() {
    if (Input* in = input()) in->setButtonSource(fedButton_, sourceId(), false);
}

}  // namespace eng
