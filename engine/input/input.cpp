/*
 * Gathers what devices feed between frames and turns it into key and button state that holds still
 * for a whole frame. The setters report each input to the tap and store it raw; beginFrame folds
 * that into the held and newly pressed tables that the readers use, and smooths the keyboard axis.
 * Axis sources are the exception, as axis() reads them live. physicalKey sits in front: it
 * translates a key code through the bindings and hands back a slot and held state without touching
 * the key tables.
 */
#include "engine/input/input.hpp"

#include <algorithm>

#include "engine/input/keys.hpp"
#include "engine/object/math.hpp"

namespace eng {

void Input::setKey(Key k, bool down) {
    report({InputEvent::Kind::Key, static_cast<int>(k), 0, 0, down, {}, {}});
    auto i = static_cast<std::size_t>(k);
    // Only a change from up to down is latched: a key repeat latched after beginFrame would keep
    // the key down a frame too long once released.
    if (down && !raw_[i]) pressed_[i] = true;
    raw_[i] = down;
}

void Input::beginFrame(float dt) {
    nav_.clear();  // menu moves no UI took this frame are stale
    prev_ = keys_;
    // A key that went down and up between two frames is down for one frame, like a tap.
    for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i] = raw_[i] || pressed_[i];
    pressed_.fill(false);
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) down_[i] = keys_[i] && !prev_[i];
    backTaken_ = false;

    float target = 0;
    if (key(Key::Right) || key(Key::D)) target += 1;
    if (key(Key::Left) || key(Key::A)) target -= 1;
    if (target != 0) {
        // Reversing snaps through zero, as common engines do, so a turn feels immediate.
        if (keyboardAxis_ != 0 && (keyboardAxis_ > 0) != (target > 0)) keyboardAxis_ = 0;
        // At the default sensitivity of 3, a frame of 0.02 s moves the axis by 0.06, so full
        // deflection takes a third of a second.
        keyboardAxis_ = moveTowards(keyboardAxis_, target, sensitivity * dt);
    } else {
        keyboardAxis_ = moveTowards(keyboardAxis_, 0, gravity * dt);
    }

    // Virtual buttons: "Jump" and "Pause" are also held by their keys.
    std::map<std::string, bool, std::less<>> now;
    for (auto& [name, sources] : buttonSources_)
        for (auto& [src, down] : sources) now[name] = now[name] || down;
    now["Jump"] = now["Jump"] || jumpKeys();
    now["Pause"] = now["Pause"] || key(Key::P);
    // A tap that went down and up between two frames still counts as one press.
    for (auto& name : tapped_) now[name] = true;
    tapped_.clear();
    buttonDown_.clear();
    // buttonPrev_ still holds the previous frame here and may be replaced only afterwards; from
    // then on it is the current state that button() reads.
    for (auto& [name, held] : now) buttonDown_[name] = held && !buttonPrev_[name];
    buttonPrev_ = now;
}

bool Input::jumpKeys() const {
    return key(Key::Space) || key(Key::W) || key(Key::Up);
}

void Input::setAxisSource(std::string_view axis, std::string_view source, float value) {
    report({InputEvent::Kind::Axis, 0, value, 0, false, std::string(axis), std::string(source)});
    auto it = axisSources_.find(axis);
    if (it == axisSources_.end())
        it = axisSources_.emplace(std::string(axis), std::map<std::string, float>{}).first;
    it->second[std::string(source)] = value;
}

void Input::clearAxisSource(std::string_view axis, std::string_view source) {
    report({InputEvent::Kind::AxisClear, 0, 0, 0, false, std::string(axis), std::string(source)});
    auto it = axisSources_.find(axis);
    if (it != axisSources_.end()) it->second.erase(std::string(source));
}

void Input::setButtonSource(std::string_view button, std::string_view source, bool down) {
    report({InputEvent::Kind::Button, 0, 0, 0, down, std::string(button), std::string(source)});
    auto it = buttonSources_.find(button);
    if (it == buttonSources_.end())
        it = buttonSources_.emplace(std::string(button), std::map<std::string, bool>{}).first;
    bool& held = it->second[std::string(source)];
    // A second source pressing a button already held last frame lands here too, but beginFrame
    // compares with that frame and gives no new press.
    if (down && !held) tapped_.emplace_back(button);
    held = down;
}

namespace {

Key slotOf(Action a) {
    switch (a) {
        case Action::Left: return Key::Left;
        case Action::Right: return Key::Right;
        case Action::Jump: return Key::Space;
        case Action::Back: return Key::Escape;
        case Action::Pause:
        case Action::Count: break;
    }
    return Key::P;
}

bool navOf(int code, Nav& out) {
    switch (code) {
        case keys::kUp: out = Nav::Up; return true;
        case keys::kDown: out = Nav::Down; return true;
        case keys::kLeft: out = Nav::Left; return true;
        case keys::kRight: out = Nav::Right; return true;
        case keys::kTab: out = Nav::Next; return true;
        case keys::kReturn:
        case keys::kKeypadEnter:
        case keys::kSpace: out = Nav::Confirm; return true;
        default: return false;
    }
}

}  // namespace

// Menu moves are queued before the binding lookup, so an unbound key can still steer a menu. slot
// and held are written only when this returns true.
bool Input::physicalKey(int code, bool down, Key& slot, bool& held) {
    if (down && capturing_) {
        capturing_ = false;
        captured_ = code;
        swallowed_.insert(code);
        report({InputEvent::Kind::Captured, code, 0, 0, true, {}, {}});
        return false;
    }
    // The release of a captured key ends here, so no slot sees a release without its press.
    if (!down && swallowed_.erase(code)) return false;
    if (down)
        held_.insert(code);
    else
        held_.erase(code);
    Nav nav;
    if (down && navOf(code, nav)) pushNav(nav);
    Action a;
    if (!bindings_.actionOf(code, a)) return false;
    slot = slotOf(a);
    held = false;
    // An action stays held while another of its keys is down: with Left and A both pressed,
    // letting go of Left still gives true.
    for (int k : bindings_.keys(a)) held = held || held_.count(k) > 0;
    return true;
}

void Input::beginCapture() {
    capturing_ = true;
    captured_ = 0;
}

int Input::takeCaptured() {
    int k = captured_;
    captured_ = 0;
    return k;
}

std::vector<Nav> Input::takeNav() {
    std::vector<Nav> out;
    out.swap(nav_);
    return out;
}

void Input::releaseAll() {
    held_.clear();
    report({InputEvent::Kind::ReleaseAll, 0, 0, 0, false, {}, {}});
    // keys_ is not touched, so key() keeps its answer until the next beginFrame; the keyboard axis
    // then glides to 0 by gravity.
    raw_.fill(false);
    pressed_.fill(false);
    for (auto& [a, sources] : axisSources_) sources.clear();
    for (auto& [b, sources] : buttonSources_) sources.clear();
}

float Input::axis(std::string_view name) const {
    float v = name == "Horizontal" ? keyboardAxis_ : 0;
    auto it = axisSources_.find(name);
    if (it != axisSources_.end())
        for (auto& [src, value] : it->second) v += value;
    // Sources add up before the clamp: keyboard 1 and stick -0.4 give 0.6, while 1 and 0.5 give 1.
    return std::clamp(v, -1.0f, 1.0f);
}

bool Input::button(std::string_view name) const {
    auto it = buttonPrev_.find(name);
    return it != buttonPrev_.end() && it->second;
}

bool Input::buttonDown(std::string_view name) const {
    auto it = buttonDown_.find(name);
    return it != buttonDown_.end() && it->second;
}

}  // namespace eng
