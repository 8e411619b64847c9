/*
 * Turns SDL events into key, button, axis and menu input on the shared Input, and into pointer
 * calls on the sink. handle() sorts events by type and passes pad events to helpers that keep each
 * pad's state by instance id. State is kept here because several sources can drive one result: the
 * Escape key and pad buttons share the back key, and a pad's stick and d-pad share one axis value.
 * releaseAll() clears that state and the Input's together, so the two agree after the focus is
 * lost.
 */
#include "engine/platform/sdl/sdl_input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/keys.hpp"

namespace eng {

namespace {
std::string padSource(SDL_JoystickID id) {
    return "gamepad" + std::to_string(id);
}
}  // namespace

SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

// Sizes are kept at 1 or more because mousePixels divides by the point size, which may be reported
// as 0.
void SdlInput::setWindowSize(int pointsW, int pointsH, int pixelsW, int pixelsH) {
    pointsW_ = std::max(pointsW, 1);
    pointsH_ = std::max(pointsH, 1);
    pixelsW_ = std::max(pixelsW, 1);
    pixelsH_ = std::max(pixelsH, 1);
}

// Stored bindings are SDL's keycodes; the game's names for them must agree.
static_assert(keys::kLeft == SDLK_LEFT && keys::kRight == SDLK_RIGHT && keys::kUp == SDLK_UP &&
              keys::kDown == SDLK_DOWN && keys::kSpace == SDLK_SPACE &&
              keys::kEscape == SDLK_ESCAPE && keys::kReturn == SDLK_RETURN &&
              keys::kKeypadEnter == SDLK_KP_ENTER && keys::kTab == SDLK_TAB &&
              keys::kF1 == SDLK_F1 && keys::kF11 == SDLK_F11 && keys::kAcBack == SDLK_AC_BACK &&
              keys::kA == SDLK_a && keys::kP == SDLK_p);

// Scales by pixels per point: x = 100 in a window 800 points and 1600 pixels wide gives 200.
Vec2 SdlInput::mousePixels(int x, int y) const {
    return {static_cast<float>(x) * static_cast<float>(pixelsW_) / static_cast<float>(pointsW_),
            static_cast<float>(y) * static_cast<float>(pixelsH_) / static_cast<float>(pointsH_)};
}

// Finds the pointer id of a finger, giving it a new one only when `create` is set; otherwise an
// unknown finger yields -1. With ids 1 and 3 in use, a new finger gets 2.
int SdlInput::fingerPointer(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    auto key = std::make_pair(touch, finger);
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest free id above the mouse's, so ids stay small however long the game runs.
    int id = kMousePointer + 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](auto& f) { return f.second == id; }))
        ++id;
    fingers_.emplace(key, id);
    return id;
}

// The back key is down while any source holds it, so letting go of a pad's east button does not
// release it if Escape or another pad still does. It is worked out afresh from all the flags,
// which must be updated before the call.
void SdlInput::updateBackKey() {
    bool down = escapeKey_;
    for (auto& [id, pad] : pads_) down = down || pad.east || pad.back;
    input_.setKey(Key::Escape, down);
}

// Left and right held together cancel out, and the stick's value counts again. A zero result
// removes this pad's source instead of setting it to 0.
void SdlInput::updatePad(SDL_JoystickID id, Pad& pad) {
    float v = pad.stick;
    if (pad.left != pad.right) v = pad.right ? 1.0f : -1.0f;  // the d-pad wins over the stick
    if (v == 0)
        input_.clearAxisSource("Horizontal", padSource(id));
    else
        input_.setAxisSource("Horizontal", padSource(id), v);
}

void SdlInput::padButton(SDL_JoystickID id, Uint8 button, bool down) {
    Pad& pad = pads_[id];
    // The d-pad and the south button also move through menus.
    if (down) switch (button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: input_.pushNav(Nav::Up); break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: input_.pushNav(Nav::Down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: input_.pushNav(Nav::Left); break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: input_.pushNav(Nav::Right); break;
            case SDL_CONTROLLER_BUTTON_A: input_.pushNav(Nav::Confirm); break;
            default: break;
        }
    // Separate from the menu moves above, which happen on press only: these states need the
    // release as well. The source name carries the pad's id, so two pads can hold Jump
    // independently.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: input_.setButtonSource("Jump", padSource(id), down); break;
        case SDL_CONTROLLER_BUTTON_START:
            input_.setButtonSource("Pause", padSource(id), down);
            break;
        case SDL_CONTROLLER_BUTTON_B:
            pad.east = down;
            updateBackKey();
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            pad.back = down;
            updateBackKey();
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            pad.left = down;
            updatePad(id, pad);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            pad.right = down;
            updatePad(id, pad);
            break;
        default: break;
    }
}

void SdlInput::padAxis(SDL_JoystickID id, Uint8 axis, Sint16 value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX) return;
    Pad& pad = pads_[id];
    // The range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
    float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    // Rescaled past the dead zone so a slight push still moves slowly instead of jumping.
    float mag = std::fabs(v);
    // With a dead zone of 0.25, a push of 0.5 becomes (0.5 - 0.25) / 0.75 = 0.33, and a full push
    // still gives 1. copysign restores the direction that fabs removed.
    pad.stick =
        mag < kStickDeadZone ? 0 : std::copysign((mag - kStickDeadZone) / (1 - kStickDeadZone), v);
    updatePad(id, pad);
}

void SdlInput::addPad(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // The device index only serves to open the pad; later events name it by instance id, so that
    // is the key.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    Pad& pad = pads_[id];
    if (pad.controller && pad.controller != c) SDL_GameControllerClose(pad.controller);
    pad.controller = c;
}

void SdlInput::removePad(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    // Erased before updateBackKey so that the pad's east and back flags no longer count. Its axis
    // and button sources are dropped by name, because no release will come from a pad that is
    // gone.
    pads_.erase(it);
    input_.clearAxisSource("Horizontal", padSource(id));
    input_.setButtonSource("Jump", padSource(id), false);
    input_.setButtonSource("Pause", padSource(id), false);
    updateBackKey();
}

void SdlInput::releaseAll() {
    input_.releaseAll();
    escapeKey_ = false;
    // The pads stay open, but their flags must go too: otherwise the next updatePad or
    // updateBackKey would bring back input from before the release.
    for (auto& [id, pad] : pads_) {
        pad.stick = 0;
        pad.left = pad.right = pad.east = pad.back = false;
    }
    mouseDown_ = false;
    // A finger still touching is now unknown, so its later motion and lift are ignored until it
    // touches down again.
    fingers_.clear();
    if (pointers_.cancelAll) pointers_.cancelAll();
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            bool held = false;
            if (!input_.physicalKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, k, held)) return false;
            if (k == Key::Escape) {
                // Only the keyboard's share of the back key; updateBackKey adds the pads' share
                // before setting it.
                escapeKey_ = held;
                updateBackKey();
            } else {
                input_.setKey(k, held);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as touch events too; the mouse copies SDL makes of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            Vec2 p = mousePixels(e.button.x, e.button.y);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // A repeated press, or a release after the pointer was already lifted or cancelled, is
            // consumed without reaching the sink. Downs and ups thus stay paired.
            if (down == mouseDown_) return true;
            mouseDown_ = down;
            auto& fn = down ? pointers_.down : pointers_.up;
            if (fn) fn(kMousePointer, p);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            if (pointers_.move) pointers_.move(kMousePointer, mousePixels(e.motion.x, e.motion.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they scale straight to
            // pixels: 0.5 of 1600 is 800.
            Vec2 p{e.tfinger.x * static_cast<float>(pixelsW_),
                   e.tfinger.y * static_cast<float>(pixelsH_)};
            int id = fingerPointer(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;  // a finger that was down before the focus was lost
            if (e.type == SDL_FINGERDOWN) {
                if (pointers_.down) pointers_.down(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                if (pointers_.move) pointers_.move(id, p);
            } else {
                // Frees the id for the next finger; the local copy still names the pointer being
                // lifted.
                fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
                if (pointers_.up) pointers_.up(id, p);
            }
            return true;
        }
        // SDL puts a device index in `which` when a pad is added, but an instance id when it is
        // removed.
        case SDL_CONTROLLERDEVICEADDED: addPad(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: removePad(e.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(e.caxis.which, e.caxis.axis, e.caxis.value);
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && mouseDown_) {
                // The mouse left the window while down: it lets go, with no click.
                mouseDown_ = false;
                // The position lies outside the window. Since mouseDown_ is already false, the
                // button's real release is then swallowed.
                if (pointers_.up) pointers_.up(kMousePointer, {-1, -1});
                return true;
            }
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            releaseAll();
            return true;
        default: return false;
    }
}

}  // namespace eng
