#pragma once
// Short ways into the engine for the game's behaviours.
#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// Base of the game's behaviours: short ways into the engine that runs their object.
class GameBehaviour : public eng::Behaviour {
public:
    eng::World& world() const { return engine().world(); }
    eng::Prefs& prefs() const { return engine().prefs(); }
    eng::Clock& clock() const { return engine().clock(); }
    eng::Input& input() const { return engine().input(); }
    int activeScene() const { return engine().activeScene(); }

    /// First active object with that name / tag (none when there is none).
    eng::Ref find(std::string_view name) const { return world().findByName(name); }
    eng::Ref findTag(std::string_view tag) const { return world().findByTag(tag); }
};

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

/// Adds the behaviour registered under the class name `cls`, as a scene file names it: the level
/// rules add the camera's behaviour this way, as the camera's layer sits above theirs.
inline void addBehaviourNamed(eng::Ref obj, std::string_view cls) {
    const eng::ClassInfo* info = eng::Registry::instance().find(cls);
    if (!info || !info->create) throw eng::MissingObject("no class " + std::string(cls));
    obj->addBehaviour(info->create());
}

inline void logInfo(std::string_view s) {
    eng::logInfo(s);
}

}  // namespace game
