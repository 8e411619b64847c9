/*
 * Runs the options' controls page: it shows the stored settings on labels, changes them on button
 * presses and captures new keys. The setting handlers write to the preferences and refresh then
 * reads them back, so the labels show what was stored. Rebinding spans several frames: rebind sets
 * capturing_ and starts the input capture, and onUpdate polls until a key arrives or the wait
 * ends. Key bindings also live in input().bindings(), which onCreate fills from the preferences
 * and which storing and resetting are handed along with them.
 */
#include "menu/controls_menu.hpp"

#include <algorithm>

#include "common/engine_access.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/label.hpp"
#include "menu/audio_manager.hpp"
#include "menu/player_settings.hpp"

namespace game {

namespace {

// The label on the object or, as on a captioned button, on its first child.
void write(eng::Ref obj, const std::string& text) {
    // Missing references and objects with no label are skipped silently, so a scene may leave some
    // labels out.
    eng::GameObject* o = obj.get();
    if (!o) return;
    auto* l = o->get<eng::Label>();
    if (!l && o->childCount() > 0)
        if (eng::GameObject* c = o->child(0).get()) l = c->get<eng::Label>();
    if (l) l->text = text;
}

std::string title(eng::Action a) {
    std::string n = eng::actionName(a);
    // Shifts a lowercase ASCII letter to upper case, so left becomes Left. The name must be
    // non-empty and begin with a to z.
    n[0] = static_cast<char>(n[0] - 'a' + 'A');
    return n;
}

void click() {
    if (AudioManager* a = AudioManager::Instance.get()) a->playerSound("uiclick", 1.0f);
}

}  // namespace

void ControlsMenu::onCreate() {
    // Each visit of the menu says once what in the stored settings makes no sense.
    input().bindings() = readBindings(prefs(), true);
    readSettings(prefs(), true);
    refresh();
}

void ControlsMenu::onUpdate() {
    // The switch's button (the label's parent) shows where the platform offers full screen.
    if (eng::GameObject* label = fullscreen.get())
        if (eng::GameObject* b = label->parent().get();
            b && b->activeSelf() != engine().services().fullScreenSwitch)
            b->setActive(engine().services().fullScreenSwitch);
    if (capturing_ < 0) {
        // Back (Escape, a gamepad's B) leaves the page; it never quits the game from here.
        if (page && page->activeInHierarchy() && input().takeBackKey()) CloseControls();
        return;
    }
    // 0 means no key has arrived yet; the branch then tells a cancel from a wait that ended
    // elsewhere and from one that goes on.
    int key = input().takeCaptured();
    if (key == 0) {
        if (input().takeBackKey()) {
            // A gamepad's B (or back) cancels like Escape does.
            cancelCapture();
        } else if (!input().capturing()) {
            // The page was left while waiting: nothing is bound.
            capturing_ = -1;
            refresh();
        }
        return;
    }
    if (key == eng::keys::kEscape || key == eng::keys::kAcBack) {
        cancelCapture();
        return;
    }
    auto a = static_cast<eng::Action>(capturing_);
    // Ends the wait before refresh runs, which would otherwise keep showing the prompt for this
    // action instead of its key.
    capturing_ = -1;
    std::string why;
    if (storeBinding(prefs(), input().bindings(), a, key, why))
        say(title(a) + " is now " + eng::keyName(key));
    else
        say(why.empty() ? "That key cannot be used" : why);
    refresh();
}

void ControlsMenu::cancelCapture() {
    input().takeBackKey();  // the same press must not leave the page too
    stopCapture();
    say("Nothing changed");
    refresh();
}

void ControlsMenu::OpenControls() {
    if (waiting()) return;
    click();
    page->setActive(true);
    say("");
    refresh();
}

void ControlsMenu::CloseControls() {
    if (waiting()) return;
    click();
    stopCapture();
    page->setActive(false);
}

void ControlsMenu::rebind(eng::Action a) {
    if (waiting()) return;
    click();
    capturing_ = static_cast<int>(a);
    input().beginCapture();
    say("Press the new key for " + std::string(eng::actionName(a)) + " (Escape cancels)");
    refresh();
}

// Leaves the input alone when no capture is under way, so callers need not check first.
void ControlsMenu::stopCapture() {
    if (capturing_ >= 0) input().cancelCapture();
    capturing_ = -1;
}

void ControlsMenu::resetKeys() {
    if (waiting()) return;
    click();
    stopCapture();
    resetBindings(prefs(), input().bindings());
    say("Keys are back to their defaults");
    refresh();
}

void ControlsMenu::toggleFlashing() {
    if (waiting()) return;
    click();
    prefs().setInt(setting::kReducedFlashing, readSettings(prefs()).reducedFlashing ? 0 : 1);
    refresh();
}

void ControlsMenu::step(const char* key, int dir) {
    if (waiting()) return;
    click();
    PlayerSettings s = readSettings(prefs());
    // string_view compares the characters, not the pointers. Any key other than the size one is
    // handled as opacity.
    bool isSize = std::string_view(key) == setting::kControlSize;
    int v = isSize ? s.controlSize : s.controlOpacity;
    int stepBy = isSize ? kControlSizeStep : kControlOpacityStep;
    int lo = isSize ? kMinControlSize : kMinControlOpacity;
    int hi = isSize ? kMaxControlSize : kMaxControlOpacity;
    // At the lowest value a step down is clamped back to it, so the same number is stored again.
    prefs().setInt(key, std::clamp(v + dir * stepBy, lo, hi));
    refresh();
}

void ControlsMenu::cycleShow() {
    if (waiting()) return;
    click();
    // Wraps through three values: 0 to 1, 1 to 2, 2 back to 0.
    int next = (static_cast<int>(readSettings(prefs()).controlShow) + 1) % 3;
    prefs().setInt(setting::kControlShow, next);
    refresh();
}

void ControlsMenu::toggleTimer() {
    if (waiting()) return;
    click();
    prefs().setInt(setting::kTimer, readSettings(prefs()).timer ? 0 : 1);
    refresh();
}

void ControlsMenu::toggleFullScreen() {
    click();
    prefs().setInt(setting::kFullScreen, readSettings(prefs()).fullScreen ? 0 : 1);
    refresh();
}

void ControlsMenu::say(const std::string& text) {
    write(message, text);
}

void ControlsMenu::refresh() {
    const eng::KeyBindings& b = input().bindings();
    // The order must follow the numbering of eng::Action, as the loop uses one index for both
    // label and action. A new action needs its label here when kActionCount grows, or the loop
    // reads past the array.
    const eng::Ref* labels[] = {&keyLeft, &keyRight, &keyJump, &keyBack, &keyPause};
    for (int i = 0; i < eng::kActionCount; ++i) {
        auto a = static_cast<eng::Action>(i);
        write(*labels[i],
              title(a) + ": " + (capturing_ == i ? std::string("press a key...") : b.describe(a)));
    }
    PlayerSettings s = readSettings(prefs());
    write(flashing, std::string("Reduced flashing: ") + (s.reducedFlashing ? "On" : "Off"));
    write(size, "Size " + std::to_string(s.controlSize) + "%");
    write(opacity, "Opacity " + std::to_string(s.controlOpacity) + "%");
    write(show, std::string("Show: ") + controlShowName(s.controlShow));
    write(timer, std::string("Timer: ") + (s.timer ? "On" : "Off"));
    write(fullscreen, std::string("Full screen: ") + (s.fullScreen ? "On" : "Off"));
}

}  // namespace game
