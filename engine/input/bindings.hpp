#pragma once
#include <array>
#include <string>
#include <vector>

namespace eng {

/// What the player's keys do. Left and Right drive "Horizontal", Jump the "Jump" button, Back
/// the back key, Pause the pause key.
enum class Action { Left, Right, Jump, Back, Pause, Count };
constexpr int kActionCount = static_cast<int>(Action::Count);

/// "left", "right", "jump", "back", "pause".
const char* actionName(Action a);

/// Which physical keys (see keys.hpp) drive each action. Every action has at least one key and
/// no key drives two actions.
class KeyBindings {
public:
    KeyBindings() { resetAll(); }

    /// Arrows or A/D, Space/W/Up, Escape, P.
    static std::vector<int> defaults(Action a);
    const std::vector<int>& keys(Action a) const { return keys_[static_cast<int>(a)]; }
    bool isDefault(Action a) const { return keys(a) == defaults(a); }
    /// Binds `a` to `key` alone. Refused (false, `why` says so) when the key is unknown, cannot
    /// be bound, or another action has it.
    bool bind(Action a, int key, std::string& why);
    void reset(Action a) { keys_[static_cast<int>(a)] = defaults(a); }
    void resetAll();
    /// The action `key` drives; false when none.
    bool actionOf(int key, Action& out) const;
    /// "Left / A", "Space / W / Up".
    std::string describe(Action a) const;

private:
    std::array<std::vector<int>, kActionCount> keys_;
};

}  // namespace eng
