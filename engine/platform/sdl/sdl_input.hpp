#pragma once
#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/input/input.hpp"
#include "engine/object/math.hpp"

namespace eng {

/// Where pointers (the mouse, each touching finger) go: the UI layer's pointer handlers, with a
/// pointer id and a position in window pixels.
struct PointerSink {
    std::function<void(int id, Vec2 px)> down, move, up;
    /// Every pointer is lifted without a tap (focus lost).
    std::function<void()> cancelAll;
};

/// Feeds SDL's events into the input layer: keyboard keys, the mouse and touch as pointers, and
/// gamepads (left stick and d-pad on "Horizontal", south button on "Jump", Start on "Pause", east
/// and back buttons as the back key), connected and disconnected at any time.
class SdlInput {
public:
    static constexpr int kMousePointer = 0;
    static constexpr float kStickDeadZone = 0.25f;

    explicit SdlInput(Input& input) : input_(input) {}
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    void setPointerSink(PointerSink sink) { pointers_ = std::move(sink); }
    /// The window in points (mouse coordinates) and its drawing area in pixels (high-DPI).
    void setWindowSize(int pointsW, int pointsH, int pixelsW, int pixelsH);

    /// Maps one event; true when it was an input event (keys, pointers, gamepads, focus lost).
    bool handle(const SDL_Event& e);
    /// Lets go of every key, axis and button source and pointer, so nothing stays held.
    void releaseAll();
    /// Number of gamepads open now.
    std::size_t gamepadCount() const { return pads_.size(); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        float stick = 0;
        bool left = false, right = false, east = false, back = false;
    };
    void padButton(SDL_JoystickID id, Uint8 button, bool down);
    void padAxis(SDL_JoystickID id, Uint8 axis, Sint16 value);
    void updatePad(SDL_JoystickID id, Pad& pad);
    void addPad(int deviceIndex);
    void removePad(SDL_JoystickID id);
    void updateBackKey();
    Vec2 mousePixels(int x, int y) const;
    int fingerPointer(SDL_TouchID touch, SDL_FingerID finger, bool create);

    Input& input_;
    PointerSink pointers_;
    std::map<SDL_JoystickID, Pad> pads_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
    bool mouseDown_ = false, escapeKey_ = false;
    int pointsW_ = 1, pointsH_ = 1, pixelsW_ = 1, pixelsH_ = 1;
};

}  // namespace eng
