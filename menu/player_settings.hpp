#pragma once
#include <string>

#include "engine/input/bindings.hpp"

namespace eng {
class Prefs;
}

namespace game {

/// The player's own settings, each under a store key of its own (the progress keys and Erase
/// Data do not touch them).
namespace setting {
inline constexpr const char* kReducedFlashing = "reducedflashing";  // 1 = on
inline constexpr const char* kControlSize = "controlsize";          // percent, 75..150
inline constexpr const char* kControlOpacity = "controlopacity";    // percent, 20..100
inline constexpr const char* kControlShow = "controlshow";          // ControlShow
inline constexpr const char* kTimer = "timer";                      // 1 = shown
// 1 = a tap on Play asks for full screen (the page reads it)
inline constexpr const char* kFullScreen = "fullscreen";
// The window's place is the desktop's own (engine/platform/sdl/window_place.hpp), the keys
// "key_<action>" below, the best times "best_<level>" (game/run_timer.hpp).
}  // namespace setting

/// "key_left" ... "key_pause": the one key the player chose for an action (missing: defaults).
std::string bindingKey(eng::Action a);

enum class ControlShow { Always = 0, Never = 1, AfterTouch = 2 };

struct PlayerSettings {
    bool reducedFlashing = false;
    int controlSize = 100;
    int controlOpacity = 100;
    ControlShow controlShow = ControlShow::Always;
    bool timer = false;
    bool fullScreen = true;
};

constexpr int kMinControlSize = 75, kMaxControlSize = 150, kControlSizeStep = 25;
constexpr int kMinControlOpacity = 20, kMaxControlOpacity = 100, kControlOpacityStep = 20;

/// The settings as stored; a value that makes no sense reads as that setting's default, with
/// one error line when `report` is set (once per run is enough).
PlayerSettings readSettings(const eng::Prefs& prefs, bool report = false);

/// The stored bindings over the defaults. A key that does not exist, or one that another
/// action has too, leaves that action on its defaults, with one error line when `report`.
eng::KeyBindings readBindings(const eng::Prefs& prefs, bool report = false);

/// Binds `a` to `key` in `b` and stores it; refused (false, `why` says so) on a conflict.
bool storeBinding(eng::Prefs& prefs, eng::KeyBindings& b, eng::Action a, int key, std::string& why);
/// Every action back on its default keys; their store keys go.
void resetBindings(eng::Prefs& prefs, eng::KeyBindings& b);

/// "Always", "Never", "After a touch".
const char* controlShowName(ControlShow s);

}  // namespace game
