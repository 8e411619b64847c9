/*
 * Maps each action to the physical key codes that drive it and answers lookups both ways. The
 * table starts from defaults; bind then swaps an action's whole list for one key, after checking
 * that key against keyName, F11 and, through actionOf, the other actions. On refusal the table
 * stays as it was and why holds a sentence for the player.
 */
#include "engine/input/bindings.hpp"

#include <algorithm>

#include "engine/input/keys.hpp"

namespace eng {

const char* actionName(Action a) {
    switch (a) {
        case Action::Left: return "left";
        case Action::Right: return "right";
        case Action::Jump: return "jump";
        case Action::Back: return "back";
        case Action::Pause: return "pause";
        case Action::Count: break;
    }
    return "?";
}

std::vector<int> KeyBindings::defaults(Action a) {
    switch (a) {
        case Action::Left: return {keys::kLeft, keys::kA};
        case Action::Right: return {keys::kRight, keys::kD};
        case Action::Jump: return {keys::kSpace, keys::kW, keys::kUp};
        case Action::Back: return {keys::kEscape, keys::kAcBack};
        case Action::Pause: return {keys::kP};
        case Action::Count: break;
    }
    return {};
}

void KeyBindings::resetAll() {
    for (int i = 0; i < kActionCount; ++i) reset(static_cast<Action>(i));
}

bool KeyBindings::actionOf(int key, Action& out) const {
    for (int i = 0; i < kActionCount; ++i)
        if (std::find(keys_[i].begin(), keys_[i].end(), key) != keys_[i].end()) {
            out = static_cast<Action>(i);
            return true;
        }
    return false;
}

bool KeyBindings::bind(Action a, int key, std::string& why) {
    std::string name = keyName(key);
    if (name.empty()) {
        why = "That key cannot be used";
        return false;
    }
    // F11 is the fullscreen switch everywhere.
    if (key == keys::kF11) {
        why = "F11 switches fullscreen";
        return false;
    }
    Action other;
    // A key the action already has passes, and the list still shrinks to it: binding Jump to W
    // turns Space / W / Up into W alone.
    if (actionOf(key, other) && other != a) {
        why = name + " is already used for " + actionName(other);
        return false;
    }
    keys_[static_cast<int>(a)] = {key};
    return true;
}

std::string KeyBindings::describe(Action a) const {
    std::string out;
    for (int k : keys(a)) {
        // Skipped before the separator is added, so the defaults of Back read just Escape.
        if (k == keys::kAcBack) continue;  // a phone's back button: nothing a player types
        if (!out.empty()) out += " / ";
        out += keyName(k);
    }
    return out;
}

}  // namespace eng
