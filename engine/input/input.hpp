#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/bindings.hpp"

namespace eng {

/// Keys the game reads. The back key is Escape (a phone's back button); P pauses.
enum class Key { Left, Right, A, D, Space, W, Up, Escape, P, Count };

/// Menu moves: arrows, Tab, Enter or Space, the gamepad's d-pad and south button.
enum class Nav { Up, Down, Left, Right, Next, Confirm };

/// One input fed to the engine, as a recording keeps it: the input layer's setters and the UI
/// system's pointers report them.
struct InputEvent {
    enum class Kind : std::uint8_t {
        Key,
        Axis,
        AxisClear,
        Button,
        ReleaseAll,
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        WindowSize,
        Nav,      // a menu move (code: the Nav)
        Captured  // a physical key taken for a new binding (code: its key code)
    };
    Kind kind{};
    int code = 0;              // the key, the pointer id, the window width in pixels, the move
    float x = 0, y = 0;        // a pointer's window pixels; x: an axis value; y: the window height
    bool down = false;         // keys and buttons
    std::string name, source;  // axis or button and its source
};

/// The input layer: keys, the virtual axis "Horizontal", the virtual buttons "Jump" and "Pause"
/// and the back key. Devices (keyboard, pointers on on-screen controls, gamepads) feed it through
/// the setters.
class Input {
public:
    /// Called once at the start of every frame with the unscaled frame time.
    void beginFrame(float dt);

    // Feeding.
    void setKey(Key k, bool down);
    /// A named source (an on-screen control, the gamepad stick) adds its value to an axis.
    void setAxisSource(std::string_view axis, std::string_view source, float value);
    void clearAxisSource(std::string_view axis, std::string_view source);
    /// A virtual button held by a source (on-screen jump, gamepad south button).
    void setButtonSource(std::string_view button, std::string_view source, bool down);
    /// Releases every key and source (the window lost focus).
    void releaseAll();

    // Physical keys (see keys.hpp), mapped through the player's bindings.
    KeyBindings& bindings() { return bindings_; }
    const KeyBindings& bindings() const { return bindings_; }
    /// A physical key went down or up. False when it means nothing to the game, or a capture
    /// took it; else `slot` is the key it feeds and `held` whether a key of its action is down.
    /// Menu moves (arrows, Tab, Enter, Space) are queued as well, outside a capture.
    bool physicalKey(int code, bool down, Key& slot, bool& held);
    /// Takes the next physical key that goes down for a new binding: it does nothing else, not
    /// even when it comes up again.
    void beginCapture();
    void cancelCapture() { capturing_ = false; }
    bool capturing() const { return capturing_; }
    /// The key the capture took (once), or 0.
    int takeCaptured();
    void pushNav(Nav n) {
        nav_.push_back(n);
        report({InputEvent::Kind::Nav, static_cast<int>(n), 0, 0, false, {}, {}});
    }
    /// Menu moves since the last call; the UI takes them at the start of each frame.
    std::vector<Nav> takeNav();

    // Reading.
    /// The axis value, -1..1: smoothed keyboard plus every source, clamped.
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool key(Key k) const { return keys_[static_cast<int>(k)]; }
    bool keyDown(Key k) const { return down_[static_cast<int>(k)]; }
    /// Down as the devices last said, before this frame reads them (for a screen that takes
    /// the keys before the game does).
    bool keyHeld(Key k) const { return raw_[static_cast<int>(k)] || pressed_[static_cast<int>(k)]; }
    bool backKeyDown() const { return keyDown(Key::Escape); }
    /// The back key went down this frame and no screen has taken it yet: takes it, so a page
    /// that closes on back and the menu that quits on back never both act on one press.
    bool takeBackKey() {
        if (!backKeyDown() || backTaken_) return false;
        backTaken_ = true;
        return true;
    }

    /// Keyboard smoothing of the axis: units per second toward the target and back to 0.
    float sensitivity = 3, gravity = 3;

    /// Sees every input fed from now on (a session recording); empty: nobody watches.
    std::function<void(const InputEvent&)> tap;
    void report(const InputEvent& e) const {
        if (tap) tap(e);
    }

private:
    bool jumpKeys() const;
    std::array<bool, static_cast<int>(Key::Count)> keys_{}, prev_{}, down_{}, raw_{}, pressed_{};
    float keyboardAxis_ = 0;
    std::map<std::string, std::map<std::string, float>, std::less<>> axisSources_;
    std::map<std::string, std::map<std::string, bool>, std::less<>> buttonSources_;
    std::map<std::string, bool, std::less<>> buttonPrev_, buttonDown_;
    std::vector<std::string> tapped_;
    KeyBindings bindings_;
    std::set<int> held_, swallowed_;  // physical keys down; keys whose release a capture eats
    bool capturing_ = false;
    bool backTaken_ = false;
    int captured_ = 0;
    std::vector<Nav> nav_;
};

}  // namespace eng
