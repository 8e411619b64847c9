/*
 * Turns stored integers into settings and key bindings that are usable whatever the store holds,
 * and writes changed bindings back. Reading starts from the defaults and lets a stored value
 * replace one only after a range check or a successful bind, so a bad entry costs only itself.
 * Bindings live both in the store and in a KeyBindings object, and the functions that change them
 * update both.
 */
#include "menu/player_settings.hpp"

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/input/keys.hpp"

namespace game {

std::string bindingKey(eng::Action a) {
    return std::string("key_") + eng::actionName(a);
}

namespace {

// Both bounds are inclusive: with 75..150 and a default of 100, a stored 150 is kept and 160 gives
// 100. A missing key is no error and is not reported.
int ranged(const eng::Prefs& prefs, const char* key, int lo, int hi, int def, bool report) {
    if (!prefs.hasKey(key)) return def;
    int v = prefs.getInt(key, def);
    if (v >= lo && v <= hi) return v;
    if (report)
        eng::logError("settings: " + std::string(key) + " = " + std::to_string(v) + " is not in " +
                      std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
                      std::to_string(def));
    return def;
}

}  // namespace

PlayerSettings readSettings(const eng::Prefs& prefs, bool report) {
    PlayerSettings s;
    s.reducedFlashing = ranged(prefs, setting::kReducedFlashing, 0, 1, 0, report) == 1;
    s.controlSize =
        ranged(prefs, setting::kControlSize, kMinControlSize, kMaxControlSize, 100, report);
    s.controlOpacity = ranged(prefs, setting::kControlOpacity, kMinControlOpacity,
                              kMaxControlOpacity, 100, report);
    // The range must follow the enumerators of ControlShow, or the cast could make a value that
    // none of them names.
    s.controlShow = static_cast<ControlShow>(ranged(prefs, setting::kControlShow, 0, 2, 0, report));
    s.timer = ranged(prefs, setting::kTimer, 0, 1, 0, report) == 1;
    s.fullScreen = ranged(prefs, setting::kFullScreen, 0, 1, 1, report) == 1;
    return s;
}

eng::KeyBindings readBindings(const eng::Prefs& prefs, bool report) {
    eng::KeyBindings b;
    auto complain = [&](eng::Action a, const std::string& why) {
        if (report)
            eng::logError("settings: " + bindingKey(a) + ": " + why + "; " + eng::actionName(a) +
                          " keeps its default keys");
    };
    for (int i = 0; i < eng::kActionCount; ++i) {
        auto a = static_cast<eng::Action>(i);
        std::string key = bindingKey(a);
        if (!prefs.hasKey(key)) continue;
        int code = prefs.getInt(key);
        std::string why;
        if (!b.bind(a, code, why)) complain(a, std::to_string(code) + ": " + why);
    }
    return b;
}

bool storeBinding(eng::Prefs& prefs, eng::KeyBindings& b, eng::Action a, int key,
                  std::string& why) {
    // Bind first: a refused key returns before the store is touched, so the earlier choice stays
    // there.
    if (!b.bind(a, key, why)) return false;
    prefs.setInt(bindingKey(a), key);
    return true;
}

void resetBindings(eng::Prefs& prefs, eng::KeyBindings& b) {
    b.resetAll();
    // Deleting is enough, since readBindings skips a missing key and leaves that action on its
    // defaults.
    for (int i = 0; i < eng::kActionCount; ++i)
        prefs.deleteKey(bindingKey(static_cast<eng::Action>(i)));
}

const char* controlShowName(ControlShow s) {
    switch (s) {
        case ControlShow::Always: return "Always";
        case ControlShow::Never: return "Never";
        case ControlShow::AfterTouch: return "After a touch";
    }
    return "Always";
}

}  // namespace game
