#pragma once
#include <string>

#include "common/engine_access.hpp"
#include "engine/input/bindings.hpp"
#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The options' controls page: the player's keys (rebound by pressing the new key), reduced
/// flashing, the on-screen controls' size, opacity and visibility, and the timer. Every change
/// is stored at once.
class ControlsMenu : public GameBehaviour {
    ENG_BEHAVIOUR(ControlsMenu)

    // Labels the page writes.
    eng::Ref keyLeft, keyRight, keyJump, keyBack, keyPause, message;
    eng::Ref flashing, size, opacity, show, timer;
    /// The options' full-screen switch (its label), shown only where the platform offers it.
    eng::Ref fullscreen;
    /// The page itself, shown over the options panel.
    eng::Ref page;

    static void reflect(eng::ClassBuilder<ControlsMenu>& c) {
        c.field("keyLeft", &ControlsMenu::keyLeft)
            .field("keyRight", &ControlsMenu::keyRight)
            .field("keyJump", &ControlsMenu::keyJump)
            .field("keyBack", &ControlsMenu::keyBack)
            .field("keyPause", &ControlsMenu::keyPause)
            .field("message", &ControlsMenu::message)
            .field("flashing", &ControlsMenu::flashing)
            .field("size", &ControlsMenu::size)
            .field("opacity", &ControlsMenu::opacity)
            .field("show", &ControlsMenu::show)
            .field("timer", &ControlsMenu::timer)
            .field("fullscreen", &ControlsMenu::fullscreen)
            .field("page", &ControlsMenu::page)
            .field("capturing", &ControlsMenu::capturing_, eng::Private)
            .op("OpenControls", &ControlsMenu::OpenControls)
            .op("CloseControls", &ControlsMenu::CloseControls)
            .op("rebindLeft", &ControlsMenu::rebindLeft)
            .op("rebindRight", &ControlsMenu::rebindRight)
            .op("rebindJump", &ControlsMenu::rebindJump)
            .op("rebindBack", &ControlsMenu::rebindBack)
            .op("rebindPause", &ControlsMenu::rebindPause)
            .op("resetKeys", &ControlsMenu::resetKeys)
            .op("toggleFlashing", &ControlsMenu::toggleFlashing)
            .op("sizeDown", &ControlsMenu::sizeDown)
            .op("sizeUp", &ControlsMenu::sizeUp)
            .op("opacityDown", &ControlsMenu::opacityDown)
            .op("opacityUp", &ControlsMenu::opacityUp)
            .op("cycleShow", &ControlsMenu::cycleShow)
            .op("toggleTimer", &ControlsMenu::toggleTimer)
            .op("toggleFullScreen", &ControlsMenu::toggleFullScreen);
    }

    void onCreate() override;
    void onUpdate() override;

    void OpenControls();
    void CloseControls();
    void rebindLeft() { rebind(eng::Action::Left); }
    void rebindRight() { rebind(eng::Action::Right); }
    void rebindJump() { rebind(eng::Action::Jump); }
    void rebindBack() { rebind(eng::Action::Back); }
    void rebindPause() { rebind(eng::Action::Pause); }
    void resetKeys();
    void toggleFlashing();
    void sizeDown() { step("controlsize", -1); }
    void sizeUp() { step("controlsize", 1); }
    void opacityDown() { step("controlopacity", -1); }
    void opacityUp() { step("controlopacity", 1); }
    void cycleShow();
    void toggleTimer();
    void toggleFullScreen();

private:
    void rebind(eng::Action a);
    void step(const char* key, int dir);
    void refresh();
    void say(const std::string& text);
    void stopCapture();
    void cancelCapture();
    /// While a key is being captured only a key (or Escape, to cancel) counts: the page's
    /// other controls do nothing.
    bool waiting() const { return capturing_ >= 0; }

    int capturing_ = -1;  // the action waiting for its new key, or -1
};

}  // namespace game
