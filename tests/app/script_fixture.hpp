/*
 * Gives the script tests a handful of reflected behaviours and a way to play a script text against
 * them. registerClasses() has to run before a scene that uses these classes is loaded; it also
 * resets the static state that would otherwise carry over from one test to the next. runText()
 * then parses the text, checks its names against the registry and plays it, and stops with
 * CannotRun before the first command if either of the first two steps fails.
 */
#pragma once
// Small stand-ins for the game's classes, found by the script runner only through reflection.
#include <ostream>
#include <string>
#include <vector>

#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"

namespace scripttest {

// The class that script commands such as "call NextLevel" and "expect level" work on. Its
// operations leave a log line or a changed value behind, which a script can then check.
class GameManager : public eng::Behaviour {
    ENG_BEHAVIOUR(GameManager)
    static inline eng::Handle<GameManager> Instance;
    // Static, so it outlives a scene and an engine until registerClasses() clears it.
    static inline bool isSkip = false;
    int CurrentLevel = 0;
    eng::Ref door;
    eng::Ref title;

    // The manager created last takes over Instance, so after a scene load the static points to the
    // new one.
    void onCreate() override {
        Instance = this;
        eng::logInfo("manager awake");
    }
    // Counts first and logs after, so the first call logs "level 1".
    void NextLevel() {
        ++CurrentLevel;
        eng::logInfo("level " + std::to_string(CurrentLevel));
    }
    // The door is used before the log line, so when it is gone the operation stops there and "door
    // open" is not logged.
    void OpenDoor() {
        door->setActive(false);
        eng::logInfo("door open");
    }
    // Destroys at once and not at the end of a frame, so the next command of the same script
    // already finds the door missing.
    void RemoveDoor() { engine().world().destroyNow(door); }
    void Skip() { isSkip = true; }

    static void reflect(eng::ClassBuilder<GameManager>& c) {
        c.staticField("Instance", &Instance)
            .staticField("isSkip", &isSkip)
            .field("CurrentLevel", &GameManager::CurrentLevel, eng::Private)
            .field("door", &GameManager::door)
            .field("title", &GameManager::title)
            .op("NextLevel", &GameManager::NextLevel)
            .op("OpenDoor", &GameManager::OpenDoor)
            .op("RemoveDoor", &GameManager::RemoveDoor)
            .op("Skip", &GameManager::Skip);
    }
};

class TestLabel : public eng::Behaviour {
    ENG_BEHAVIOUR(TestLabel)
    std::string text;
    eng::Colour colour;

    static void reflect(eng::ClassBuilder<TestLabel>& c) {
        c.field("text", &TestLabel::text).field("colour", &TestLabel::colour);
    }
};

class Speaker : public eng::Behaviour {
    ENG_BEHAVIOUR(Speaker)
    bool playing = false;

    static void reflect(eng::ClassBuilder<Speaker>& c) { c.field("playing", &Speaker::playing); }
};

// One field for each kind of value a script can compare or print: number, vector, text, bool and
// integer, plus a static.
class Mover : public eng::Behaviour {
    ENG_BEHAVIOUR(Mover)
    float speed = 0;
    eng::Vec2 offset;
    std::string label;
    bool grounded = true;
    int hits = 0;
    static inline float gravity = -9.81f;

    // Private fields are registered too, and scripts can still read them, as "print field Player
    // Mover.grounded" does.
    static void reflect(eng::ClassBuilder<Mover>& c) {
        c.field("speed", &Mover::speed)
            .field("offset", &Mover::offset)
            .field("label", &Mover::label)
            .field("grounded", &Mover::grounded, eng::Private)
            .field("hits", &Mover::hits, eng::Private)
            .staticField("gravity", &gravity);
    }
};

/// Records, every frame, which of the keys the runner drives are down.
class InputWatcher : public eng::Behaviour {
    ENG_BEHAVIOUR(InputWatcher)
    static inline std::string frames;

    // Adds one group of four letters per frame, with '-' for a key that is up: Space down for one
    // frame and then nothing gives "J--- ----".
    void onUpdate() override {
        auto& in = engine().input();
        std::string f;
        f += in.key(eng::Key::Space) ? 'J' : '-';
        f += in.key(eng::Key::Escape) ? 'B' : '-';
        f += in.key(eng::Key::Right) ? 'R' : '-';
        f += in.key(eng::Key::Left) ? 'L' : '-';
        frames += (frames.empty() ? "" : " ") + f;
    }

    // Nothing to expose: tests read the static string directly.
    static void reflect(eng::ClassBuilder<InputWatcher>&) {}
};

inline void registerClasses() {
    auto& r = eng::Registry::instance();
    r.add<GameManager>();
    r.add<TestLabel>();
    r.add<Speaker>();
    r.add<Mover>();
    r.add<InputWatcher>();
    // Statics are shared by the whole test process, so each is put back to its starting value
    // here.
    GameManager::Instance = nullptr;
    GameManager::isSkip = false;
    InputWatcher::frames.clear();
}

/// Parses, checks and plays a script text the way the runner does; its exit status.
inline int runText(eng::Engine& engine, app::script::Devices& devices, const std::string& text,
                   std::ostream& out, std::ostream& err) {
    std::string error;
    // "t.pds" is the file name that the expected error messages begin with.
    auto script = app::script::parseScript(text, "t.pds", error);
    // The check runs only on a script that parsed, and both steps report through the same string.
    if (!script ||
        !app::script::checkScript(*script, eng::Registry::instance(), engine.sceneCount(), error)) {
        err << error << "\n";
        return app::script::CannotRun;
    }
    return app::script::play(engine, *script, devices, out, err);
}

}  // namespace scripttest
