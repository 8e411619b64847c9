#pragma once
// Short ways into the running engine for the game's behaviours.
#include <string>
#include <string_view>

#include "engine/engine.hpp"

namespace game {

inline eng::Engine& engine() { return eng::Engine::get(); }
inline eng::World& world() { return engine().world(); }
inline eng::Prefs& prefs() { return engine().prefs(); }
inline eng::Clock& clock() { return engine().clock(); }
inline eng::Input& input() { return engine().input(); }
inline int activeScene() { return engine().activeScene(); }

/// First active object with that name / tag (none when there is none).
inline eng::Ref find(std::string_view name) { return world().findByName(name); }
inline eng::Ref findTag(std::string_view tag) { return world().findByTag(tag); }

/// The behaviour T on the object; throws the missing-object error when either is missing,
/// so a lookup the scene does not satisfy ends the handler instead of crashing.
template <class T>
T& need(eng::Ref obj) {
    T* t = obj->get<T>();
    if (!t) {
        std::string what = "component";
        if constexpr (requires { T::kClassName; }) what = T::kClassName;
        throw eng::MissingObject("no " + what + " on " + obj->name());
    }
    return *t;
}

/// The behaviour T on the object as a handle (none when either is missing).
template <class T>
eng::Handle<T> handleOf(eng::Ref obj) {
    eng::GameObject* o = obj.get();
    return eng::Handle<T>(o ? o->get<T>() : nullptr);
}

inline void logInfo(std::string_view s) { eng::logInfo(s); }

}  // namespace game
