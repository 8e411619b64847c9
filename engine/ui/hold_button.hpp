#pragma once
#include <string>

#include "engine/ui/control.hpp"

namespace eng {

/// While held, feeds `value` into the input axis `axis` (on-screen "move left/right").
class HoldButton : public Control {
    ENG_BEHAVIOUR(HoldButton)
    std::string axis = "Horizontal";
    float value = 1;  // usually -1 (left) or +1 (right)

    static void reflect(ClassBuilder<HoldButton>& c) {
        c.base<Control>().field("axis", &HoldButton::axis).field("value", &HoldButton::value);
    }
    bool slides() const override { return true; }

protected:
    void holdStarted() override;
    void holdEnded() override;

private:
    std::string fedAxis_;  // the axis fed while held (the field may change meanwhile)
};

/// While held, holds down the virtual input button `button` (on-screen jump).
class JumpButton : public Control {
    ENG_BEHAVIOUR(JumpButton)
    std::string button = "Jump";

    static void reflect(ClassBuilder<JumpButton>& c) {
        c.base<Control>().field("button", &JumpButton::button);
    }

protected:
    void holdStarted() override;
    void holdEnded() override;

private:
    std::string fedButton_;
};

}  // namespace eng
