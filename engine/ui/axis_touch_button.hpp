#pragma once
#include <string>

#include "engine/ui/control.hpp"

namespace eng {

/// A touch button that drives an input axis smoothly: while held its value moves toward
/// `axisValue` by at most responseSpeed × frame time each frame (from the frame of the press);
/// released it moves back toward 0 by at most returnToCenterSpeed × frame time. Speeds are axis
/// units per second of unscaled time; a speed of kInstantSpeed or more (1e15, say) jumps at once.
/// Can be added at run time with `obj.add<AxisTouchButton>()` and configured in code.
class AxisTouchButton : public Control {
    ENG_BEHAVIOUR(AxisTouchButton)
    std::string axisName = "Horizontal";
    float axisValue = 1;
    float responseSpeed = 3;
    float returnToCenterSpeed = 3;

    AxisTouchButton() = default;
    AxisTouchButton(const AxisTouchButton& o);

    /// Speeds from here up reach their target in the same frame, whatever the frame time.
    static constexpr float kInstantSpeed = 1e9f;

    /// What it currently feeds into the axis.
    float value() const { return value_; }
    /// Moves the value one frame of `dt` seconds (the UI system calls it every frame while the
    /// button is held or still returning). False once it rests at 0 unheld.
    bool step(float dt);

    static void reflect(ClassBuilder<AxisTouchButton>& c) {
        c.base<Control>()
            .field("axisName", &AxisTouchButton::axisName)
            .field("axisValue", &AxisTouchButton::axisValue)
            .field("responseSpeed", &AxisTouchButton::responseSpeed)
            .field("returnToCenterSpeed", &AxisTouchButton::returnToCenterSpeed)
            .field("value", &AxisTouchButton::value_, Private);
    }

    void onDestroy() override;

private:
    friend class UiSystem;
    /// Stops feeding at once (hold dropped, object removed or scene unloaded).
    void reset();
    float value_ = 0;
    std::string fedAxis_;
};

}  // namespace eng
