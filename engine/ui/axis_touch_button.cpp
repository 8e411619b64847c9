/*
 * Moves a button's value toward its target by a limited amount per frame and feeds it to an input
 * axis under the control's source id. step() keeps the name of the axis it feeds in fedAxis_, so a
 * rename, a return to rest or destruction clears that same axis.
 */
#include "engine/ui/axis_touch_button.hpp"

#include <cmath>
#include <limits>

#include "engine/engine.hpp"

namespace eng {
namespace {

/// The largest move one frame allows; never NaN, never negative.
float maxStep(float speed, float dt) {
    // Returned before the multiplication, so the jump happens even when dt is 0.
    if (speed >= AxisTouchButton::kInstantSpeed) return std::numeric_limits<float>::infinity();
    float d = speed * dt;
    return d > 0 ? d : 0;  // also catches NaN
}

}  // namespace

// value_ and fedAxis_ are left out, so a copy starts at rest and feeds nothing.
AxisTouchButton::AxisTouchButton(const AxisTouchButton& o)
    : Control(o),
      axisName(o.axisName),
      axisValue(o.axisValue),
      responseSpeed(o.responseSpeed),
      returnToCenterSpeed(o.returnToCenterSpeed) {}

bool AxisTouchButton::step(float dt) {
    bool held = pressed();
    float target = held ? axisValue : 0.0f;
    // An infinite or NaN axisValue would otherwise get into value_ and the axis.
    if (!std::isfinite(target)) target = 0;
    value_ = moveTowards(value_, target, maxStep(held ? responseSpeed : returnToCenterSpeed, dt));
    Input* in = input();
    if (!fedAxis_.empty() && fedAxis_ != axisName) {
        // Renamed while feeding: the old axis lets go.
        if (in) in->clearAxisSource(fedAxis_, sourceId());
        fedAxis_.clear();
    }
    if (!held && value_ == 0) {
        reset();
        return false;
    }
    fedAxis_ = axisName;
    if (in) in->setAxisSource(fedAxis_, sourceId(), value_);
    return true;
}

void AxisTouchButton::reset() {
    value_ = 0;
    if (fedAxis_.empty()) return;
    if (Input* in = input()) in->clearAxisSource(fedAxis_, sourceId());
    fedAxis_.clear();
}

void AxisTouchButton::onDestroy() {
    Control::onDestroy();
    reset();
}

}  // namespace eng
