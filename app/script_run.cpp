/*
 * Plays a parsed script against the engine, one command at a time, and stops at the first one that
 * does not return Held. A script read from disk is parsed and then checked in full before a Player
 * is made, so bad lines are reported with nothing played. Player dispatches each command in step,
 * which hands the plain expectations on to expect. Commands that inject input mostly set state or
 * queue a release, and game time moves on when a later command calls runFrames. Pointers held
 * down, queued releases and the log and sound cursors live in the Player and carry over from one
 * command to the next.
 */
#include "app/script_run.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <thread>

#include "app/game_lookup.hpp"
#include "app/script_services.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/file_read.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/sdk/board/online_sdks.hpp"
#include "game/run_timer.hpp"

namespace app::script {

namespace {

// The default slack when two numbers are compared, and the difference may equal it. An expected
// 0.5 accepts 0.5009 but not 0.5011.
constexpr float kTolerance = 0.001f;
// The physics accumulator one frame after a script's first `load`: 1/60 s of a 1/50 s step.
constexpr float kLoadBeat = (1.0f / 60.0f) / 0.02f;

// Values print the way fields do, so `print position` and `print field` agree.
std::string valueText(eng::FieldType type, const void* value) {
    // fieldText looks up how to print from a FieldInfo, so a temporary one with just the type
    // filled in is enough for a bare value. `value` must point to an object of the C++ type that
    // `type` stands for.
    eng::FieldInfo f;
    f.type = type;
    return eng::fieldText(f, value);
}
std::string numText(float v) {
    return valueText(eng::FieldType::Float, &v);
}
std::string vecText(eng::Vec2 v) {
    return valueText(eng::FieldType::Vec2, &v);
}
std::string colourText(eng::Colour c) {
    return valueText(eng::FieldType::Colour, &c);
}
// A NaN on either side makes the comparison false, so it never counts as a match.
bool near(float a, float b, float tolerance = kTolerance) {
    return std::fabs(a - b) <= tolerance;
}
const char* yesNo(bool b) {
    return b ? "yes" : "no";
}

// A field of `type` named `name` on some behaviour of `obj`.
template <class V>
V* findField(eng::GameObject* obj, const char* name, eng::FieldType type) {
    // Accepting null here lets callers pass the result of a lookup straight in; a missing object
    // then reads the same as a missing field.
    if (!obj) return nullptr;
    for (auto& b : obj->behaviours()) {
        const eng::FieldInfo* f = b->classInfo().field(name);
        // The type test is what makes the cast valid, so `V` must be the C++ type behind `type`. A
        // behaviour whose field has the right name but another type is passed over and the search
        // goes on to the next one. The pointer goes into the live behaviour, so it must not be
        // kept across frames.
        if (f && f->type == type) return static_cast<V*>(f->addr(b.get()));
    }
    return nullptr;
}
// Labels and images sit on a control or on its first child.
template <class V>
V* findOnObjectOrChild(eng::GameObject* obj, const char* name, eng::FieldType type) {
    if (!obj) return nullptr;
    if (V* v = findField<V>(obj, name, type)) return v;
    // Only the first child is tried, and only when the object itself has no such field.
    // Grandchildren and later children are not searched.
    return findField<V>(obj->child(0).get(), name, type);
}

// Vectors and colours compare component by component; the rest as the reflection compares.
bool valueMatches(const eng::FieldInfo& f, const void* value, const Word& expected) {
    std::vector<float> have;
    if (f.type == eng::FieldType::Vec2) {
        auto v = *static_cast<const eng::Vec2*>(value);
        have = {v.x, v.y};
    } else if (f.type == eng::FieldType::Vec3) {
        auto v = *static_cast<const eng::Vec3*>(value);
        have = {v.x, v.y, v.z};
    } else if (f.type == eng::FieldType::Colour) {
        auto v = *static_cast<const eng::Colour*>(value);
        have = {v.r, v.g, v.b, v.a};
    } else {
        // The word's escapes were decoded by the parser, so a quoted value is quoted again before
        // comparing. That keeps a text such as "5" distinct from the bare number 5.
        return eng::fieldMatches(f, value,
                                 expected.quoted ? eng::quoteText(expected.text) : expected.text);
    }
    std::string error;
    auto words = splitWords(expected.text, error);
    // The number of words must equal the number of components: `0.5 -1` fits a Vec2, while a
    // Colour needs four words, alpha included. Too few or too many is a mismatch, not an error.
    if (!words || words->size() != have.size()) return false;
    for (std::size_t i = 0; i < have.size(); ++i)
        if (!near(have[i], std::strtof((*words)[i].text.c_str(), nullptr))) return false;
    return true;
}

std::string wordText(const Word& w) {
    return w.quoted ? eng::quoteText(w.text) : w.text;
}

// Commands that act on the game other than through its inputs; a recording keeps their lines.
bool changesTheGameDirectly(Kind k) {
    // A new command that alters the game without passing through input or pointers belongs in this
    // list, or a recording will lack its line and replay differently.
    return k == Kind::Call || k == Kind::Place || k == Kind::PrefSet || k == Kind::PrefDelete ||
           k == Kind::Load;
}

// Holds the state of one run. It keeps references to the engine, script, devices and streams, so
// all of them must outlive it.
class Player {
public:
    Player(eng::Engine& engine, const Script& script, Devices& devices, std::ostream& out,
           std::ostream& err)
        : engine_(engine), script_(script), devices_(devices), out_(out), err_(err) {}

    int run() {
        for (std::size_t i = 0; i < script_.commands.size(); ++i) {
            // Indexing decodes the line again and returns a new Command, so a copy is held here
            // for the whole step.
            const Command c = script_.commands[i];
            // The line is noted before the command acts, so it is handed over even when the
            // command then fails.
            if (changesTheGameDirectly(c.kind))
                devices_.note(std::string(script_.commands.text(i)));
            // Held means the command succeeded and the run continues. Any other status ends the
            // script at once and becomes the result of the run.
            if (int status = step(c); status != Held) return status;
            // A template the game asked for in play that failed to load: the game goes on
            // without its object, but the run cannot show what the script means to check.
            const auto& problems = engine_.resources().problems();
            if (problems.size() > problemsSeen_) return cannot(c, problems[problemsSeen_]);
        }
        return Held;
    }

private:
    // Something to undo after `framesLeft` more frames: a key or a pointer coming up.
    struct Pending {
        // Counted down after each frame, and the release goes out before the first frame that
        // finds it at zero. With 1, the key or pointer is down for one whole frame and comes up at
        // the start of the next.
        int framesLeft;
        bool isKey;
        eng::Key key;
        int pointer;
        eng::Vec2 at;      // where the pointer comes up
        int physical = 0;  // a `keypress` key, released through the bindings
    };
    // A pointer the script holds down: where it is now.
    struct Down {
        int pointer;
        eng::Vec2 at;
    };

    int step(const Command& c);
    int expect(const Command& c);

    // Every frame the Player runs goes through here: `frames`, `wait load`, `wait active` and
    // `wait text` call it. Releases queued by clicks, taps and keys therefore wait until one of
    // those commands runs.
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            // Releases must go out before frameStep so that this frame sees the key or pointer up.
            // The predicate sends the event itself, which works because erase_if tests each
            // element exactly once.
            std::erase_if(pending_, [&](const Pending& p) {
                if (p.framesLeft > 0) return false;
                if (p.physical)
                    keyEvent(p.physical, false);
                else if (p.isKey)
                    engine_.input().setKey(p.key, false);
                else
                    devices_.pointer(Devices::Pointer::Up, p.pointer, p.at);
                return true;
            });
            eng::frameStep(engine_, platform_);
            // Counting down after the frame is what gives a newly queued entry its frame held
            // down. Doing it before the release test would lift a count of 1 before any frame had
            // seen it.
            for (Pending& p : pending_) --p.framesLeft;
        }
    }

    // The one-shot sounds started so far (music aside) that the silent backend keeps, oldest
    // first, and in `first` how many came before them; headless runs are silent, so the
    // backend's record is what a player would have heard.
    std::vector<std::string> playedSounds(std::size_t& first) const {
        std::vector<std::string> out;
        first = 0;
        eng::AudioSystem* audio = engine_.system<eng::AudioSystem>();
        eng::SilentBackend* silent = audio ? audio->silentBackend() : nullptr;
        // Without an audio system or a silent backend the list is empty and `first` is 0, so sound
        // expectations see a run in which nothing was heard.
        if (!silent) return out;
        first = silent->oneShotsDropped();
        // Looping clips are left out, so an index into the result is not an index into the
        // backend's own list. Added to `first`, it is the running number of the one-shot, which is
        // what soundCursor_ holds.
        for (const eng::PlayedClip& p : silent->played())
            if (!p.loop) out.push_back(p.clip);
        return out;
    }
    // A clip is the sound itself or one of its variants ("jump" is heard as "jump-2").
    static bool isSoundOf(const std::string& clip, const std::string& sound) {
        if (clip == sound) return true;
        // The length test demands at least one character after the dash. For the sound "jump",
        // "jump-2" passes with 6 characters against a limit of 5, while "jump-" is refused here.
        if (clip.size() <= sound.size() + 1 || clip.compare(0, sound.size(), sound) != 0)
            return false;
        if (clip[sound.size()] != '-') return false;
        // Everything after the dash must be digits, so "jump-high" counts as a different sound and
        // not as a variant of "jump".
        return clip.find_first_not_of("0123456789", sound.size() + 1) == std::string::npos;
    }

    // A physical key goes through the player's bindings (and a capture), as the keyboard's do.
    void keyEvent(int code, bool down) {
        eng::Key slot;
        bool held = false;
        // `slot` has no value until physicalKey fills it in, so it may be read only when the call
        // returns true. What is set is `held`, not `down`, because the bindings decide the state
        // of the slot.
        if (engine_.input().physicalKey(code, down, slot, held)) engine_.input().setKey(slot, held);
    }

    // Looks the target up afresh on each call. Commands keep no object pointers between them,
    // since running frames can destroy objects or load another scene.
    eng::GameObject* find(const Target& t) const {
        auto& w = engine_.world();
        return (t.byTag ? w.findByTag(t.key) : w.findByName(t.key)).get();
    }
    eng::Behaviour* behaviourOf(eng::GameObject* obj, const std::string& cls) const {
        if (!obj) return nullptr;
        // Compares the exact class name and takes the first match, so a second behaviour of the
        // same class on one object cannot be reached.
        for (auto& b : obj->behaviours())
            if (b->classInfo().name == cls) return b.get();
        return nullptr;
    }
    eng::Behaviour* manager() const { return currentManager(); }
    const int* level() const { return currentLevel(); }
    const std::string* title() const {
        return findOnObjectOrChild<std::string>(engine_.world().findByName("GameLevelText").get(),
                                                "text", eng::FieldType::Text);
    }
    const eng::FieldInfo& staticField(const FieldPath& p) const {
        // checkScript has made sure both exist.
        return *eng::Registry::instance().find(p.cls)->staticField(p.field);
    }

    std::string where(const Command& c) const {
        return script_.file + ":" + std::to_string(c.line) + ": ";
    }
    // For an outcome that differs from what the script asked. The returned status ends the run, so
    // at most one such message is written.
    int fail(const Command& c, const std::string& expected, const std::string& got) {
        err_ << where(c) << "expected " << expected << ", got " << got << std::endl;
        return Failed;
    }
    // For a command that could not be carried out at all, as opposed to one whose result was
    // wrong; the two statuses let the caller tell these apart.
    int cannot(const Command& c, const std::string& reason) {
        err_ << where(c) << reason << std::endl;
        return CannotRun;
    }
    int print(const std::string& line) {
        // endl flushes, so the line is already out if a later command ends the program abruptly.
        out_ << line << std::endl;
        // Printing always succeeds, so a print command whose target is missing writes "none" and
        // the script goes on.
        return Held;
    }
    int pressOn(const Command& c, eng::GameObject* obj, Down& down);
    int pointerAt(const Command& c, Devices::Pointer kind, int pointer, eng::Vec2 at);
    int touch(const Command& c);
    int callFront(const Command& c);

    eng::Engine& engine_;
    eng::HeadlessPlatform platform_;
    const Script& script_;
    Devices& devices_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<Pending> pending_;
    // Keyed by the spelling in the script, so a press by name and a release by `tag:` do not pair
    // up even when both mean the same object.
    std::map<std::string, Down> held_;  // target as written → the pointer holding it
    std::map<int, Down> touches_;       // touch id of the script → its pointer
    // Each new pointer takes the next number and none is reused. A release still queued for an
    // earlier click can therefore never lift a pointer put down later.
    int nextPointer_ = 1;
    // Counts lines from the start of the log, not a position in the lines kept. While it is 0, log
    // expectations cover everything written so far.
    std::size_t cursor_ = 0;
    std::size_t soundCursor_ = 0;   // one-shot sounds started before it
    std::size_t problemsSeen_ = 0;  // template failures already reported
};

// A click or press puts a pointer down at the centre of the target's rectangle, and it must
// reach the target there, through the same hit test as a finger.
int Player::pressOn(const Command& c, eng::GameObject* obj, Down& down) {
    const char* verb = c.kind == Kind::Click ? "click" : "press";
    if (!obj) return fail(c, std::string("an active ") + c.target.written + " to " + verb, "none");
    eng::Rect r;
    if (!devices_.screenRect(obj->ref(), r))
        return fail(c, c.target.written + " on screen to " + verb, "nothing it draws");
    // `down` is filled in before the hit test, so callers may use it only when the returned status
    // is Held. A press that misses still uses up a pointer number.
    down = {nextPointer_++, r.centre()};
    std::string what;
    eng::Ref reached = devices_.reach(down.at, what);
    // The object reached must be the target itself; reaching a child or parent counts as a miss.
    // `what` then tells the user what was in the way.
    if (reached != obj->ref())
        return fail(c, "a pointer at " + vecText(down.at) + " to reach " + c.target.written, what);
    return pointerAt(c, Devices::Pointer::Down, down.pointer, down.at);
}

int Player::pointerAt(const Command& c, Devices::Pointer kind, int pointer, eng::Vec2 at) {
    if (devices_.pointer(kind, pointer, at)) return Held;
    return cannot(c, "no UI layer is running to take the pointer");
}

int Player::touch(const Command& c) {
    switch (c.kind) {
        case Kind::TouchDown: {
            Down d{nextPointer_++, {c.x, c.y}};
            touches_[c.number] = d;
            return pointerAt(c, Devices::Pointer::Down, d.pointer, d.at);
        }
        case Kind::TouchMove: {
            // Taken by reference so that the new position is stored, because `touch up` gives no
            // position and lifts the pointer where it last was.
            Down& d = touches_[c.number];  // the parser made sure it is down
            d.at = {c.x, c.y};
            return pointerAt(c, Devices::Pointer::Move, d.pointer, d.at);
        }
        default: {
            // Copied before the erase, which would destroy the entry. Once erased, the id can be
            // used for another `touch down`, which gets a new pointer.
            Down d = touches_[c.number];
            touches_.erase(c.number);
            return pointerAt(c, Devices::Pointer::Up, d.pointer, d.at);
        }
    }
}

// `call CLASS.OPERATION`: on the first active CLASS (a kept front such as AdManager, or one
// of the scene such as PlayService), as a control bound to it would call it.
int Player::callFront(const Command& c) {
    auto dot = c.text.find('.');
    // Splits at the first dot, so `AdManager.Show` gives class `AdManager` and operation `Show`.
    std::string cls = c.text.substr(0, dot), op = c.text.substr(dot + 1);
    eng::Behaviour* b = nullptr;
    engine_.world().visitActive([&](eng::GameObject& o) {
        b = behaviourOf(&o, cls);
        // Clearing `b` for a disabled behaviour makes the callback return true, and the visit
        // moves on to the next object. It stops at the first enabled one.
        if (b && !b->enabled()) b = nullptr;
        return b == nullptr;
    });
    if (!b) return fail(c, "an active " + cls + " to call " + op + " on", "none");
    const eng::OpInfo* info = b->classInfo().op(op);
    engine_.world().invoke(*b, op.c_str(), [&] { info->call(*b); });
    return Held;
}

int Player::step(const Command& c) {
    auto& input = engine_.input();
    switch (c.kind) {
        case Kind::Frames: runFrames(c.number); return Held;
        case Kind::Hold:
            // Both keys are written each time, so changing from left to right lifts the left key,
            // and a hold of neither direction lifts both.
            input.setKey(eng::Key::Right, c.hold == HoldDir::Right);
            input.setKey(eng::Key::Left, c.hold == HoldDir::Left);
            return Held;
        case Kind::Key: {
            eng::Key k = c.key == KeyName::Jump    ? eng::Key::Space
                         : c.key == KeyName::Pause ? eng::Key::P
                                                   : eng::Key::Escape;
            // A second tap before the first came up keeps the key down one frame longer.
            std::erase_if(pending_, [&](const Pending& p) { return p.isKey && p.key == k; });
            input.setKey(k, true);
            pending_.push_back({1, true, k, 0, {}});
            return Held;
        }
        case Kind::Click: {
            Down d;
            int status = pressOn(c, find(c.target), d);
            // The release is queued only when the pointer really went down. It comes up at the
            // same spot one frame later, even if the target has moved by then.
            if (status == Held) pending_.push_back({1, false, eng::Key::Count, d.pointer, d.at});
            return status;
        }
        case Kind::Press: {
            Down d;
            int status = pressOn(c, find(c.target), d);
            if (status == Held) held_[c.target.written] = d;
            return status;
        }
        case Kind::Release:
            if (auto it = held_.find(c.target.written); it != held_.end()) {
                // Lifted where the target is now: still on it, a button clicks.
                Down d = it->second;
                held_.erase(it);
                eng::Rect r;
                eng::GameObject* obj = find(c.target);
                // If the target is gone or draws nothing, the pointer comes up where it was
                // pressed. It must still come up, or it would stay down for the rest of the run.
                if (obj && devices_.screenRect(obj->ref(), r)) d.at = r.centre();
                return pointerAt(c, Devices::Pointer::Up, d.pointer, d.at);
            }
            return Held;
        case Kind::Tap: {
            // A tap goes to the given window position with no target and no reach test, so it
            // succeeds whatever lies there.
            int pointer = nextPointer_++;
            int status = pointerAt(c, Devices::Pointer::Down, pointer, {c.x, c.y});
            if (status == Held)
                pending_.push_back({1, false, eng::Key::Count, pointer, {c.x, c.y}});
            return status;
        }
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp: return touch(c);
        case Kind::WaitLoad: {
            // A scene load brings a new game manager: run frames until it is there.
            eng::Behaviour* before = manager();
            // Remembered when the command starts, so a load that has already finished does not
            // count; the wait is for the next one. With no manager yet, the first one to appear
            // and start ends it.
            eng::Ref was = before ? before->gameObject().ref() : eng::Ref{};
            for (int i = 0; i < kWaitLoadFrames; ++i) {
                runFrames(1);
                eng::Behaviour* now = manager();
                // The new manager, once its scene start has run (it has set the level up).
                if (!now || now->gameObject().ref() == was || !now->started()) continue;
                // Then onto the beat of physics steps a script's `load` starts on (one frame of
                // 1/60 s held, no step yet), so a recorded solution traces the same path.
                for (int k = 0; k < kWaitLoadBeatFrames &&
                                std::fabs(engine_.clock().interpolation() - kLoadBeat) > 0.01f;
                     ++k)
                    runFrames(1);
                // At normal time scale each 1/60 s frame adds 5/6 of a 1/50 s step, so the
                // leftover runs through 5/6, 4/6, 3/6, 2/6, 1/6 and 0 and then repeats. Six frames
                // thus cover every phase. If the beat is still not met, as when time is stopped,
                // the command succeeds anyway.
                return Held;
            }
            return fail(c,
                        "a scene load within " + std::to_string(kWaitLoadFrames / 60) + " seconds",
                        "none");
        }
        case Kind::WaitActive:
        case Kind::WaitText: {
            // What it waits for may come from outside the game (the online board's answers):
            // with the board on, each frame also lets a little real time go by.
            const bool online = engine_.hasSdks() &&
                                dynamic_cast<eng::board::OnlineSdks*>(&engine_.sdks()) != nullptr;
            // Set again by each call of `there`, so the failure message reads what the last check
            // found and not a pointer from before a frame ran.
            const std::string* text = nullptr;
            auto there = [&] {
                eng::GameObject* obj = find(c.target);
                if (c.kind == Kind::WaitActive) return obj != nullptr;
                text = findOnObjectOrChild<std::string>(obj, "text", eng::FieldType::Text);
                return text && *text == c.text;
            };
            for (int i = 0; i < kWaitLoadFrames; ++i) {
                // Tested before the frame, so a condition that already holds costs no frames.
                if (there()) return Held;
                // Over the full 600 frames this adds at least 3 seconds of real time. Without it,
                // headless frames could run out before an answer arrives.
                if (online) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                runFrames(1);
            }
            // The loop ends with a frame, so its result needs one more look before the wait is
            // given up.
            if (there()) return Held;
            if (c.kind == Kind::WaitText)
                return fail(c,
                            "text " + eng::quoteText(c.text) + " on " + c.target.written +
                                " within 10 seconds",
                            text ? eng::quoteText(*text) : std::string("none"));
            return fail(c, "active " + c.target.written + " within 10 seconds", "no");
        }
        case Kind::PrintRect: {
            eng::GameObject* obj = find(c.target);
            eng::Rect r;
            if (!obj || !devices_.screenRect(obj->ref(), r)) return print("none");
            return print(numText(r.x) + " " + numText(r.y) + " " + numText(r.w) + " " +
                         numText(r.h));
        }
        case Kind::Call: {
            // A dot selects an operation of a named class; a bare name is an operation of the
            // current game manager.
            if (c.text.find('.') != std::string::npos) return callFront(c);
            eng::Behaviour* b = manager();
            if (!b) return fail(c, "a current game manager to call " + c.text, "none");
            const eng::OpInfo* op = b->classInfo().op(c.text);
            if (!op) return cannot(c, "unknown operation '" + c.text + "' of GameManager");
            engine_.world().invoke(*b, c.text.c_str(), [&] { op->call(*b); });
            return Held;
        }
        case Kind::Place: {
            eng::GameObject* obj = find(c.target);
            if (!obj) return fail(c, "an active " + c.target.written + " to place", "none");
            obj->setPosition(eng::Vec2{c.x, c.y});
            return Held;
        }
        case Kind::PrefSet: engine_.prefs().setInt(c.text, c.number); return Held;
        case Kind::PrefDelete: engine_.prefs().deleteKey(c.text); return Held;
        case Kind::Load: engine_.requestScene(c.number); return Held;
        case Kind::Screenshot: {
            std::string error;
            if (!devices_.screenshot(c.text, error)) return cannot(c, "screenshot: " + error);
            return Held;
        }
        case Kind::PrintLevel: {
            const int* l = level();
            return print(l ? std::to_string(*l) : "none");
        }
        case Kind::PrintScene: return print(std::to_string(engine_.activeScene()));
        case Kind::PrintTitle: {
            const std::string* t = title();
            return print(t ? eng::quoteText(*t) : "none");
        }
        case Kind::PrintTimescale: return print(numText(engine_.clock().timeScale));
        // A key that is not set reads as 0, so the output does not tell a missing pref from one
        // stored as 0. `expect pref` reads it the same way.
        case Kind::PrintPref: return print(std::to_string(engine_.prefs().getInt(c.text, 0)));
        case Kind::PrintPosition: {
            eng::GameObject* obj = find(c.target);
            return print(obj ? vecText(obj->position().xy()) : "none");
        }
        case Kind::PrintField: {
            eng::Behaviour* b = behaviourOf(find(c.target), c.path.cls);
            const eng::FieldInfo* f = b ? b->classInfo().field(c.path.field) : nullptr;
            return print(f ? eng::fieldText(*f, f->addr(b)) : "none");
        }
        case Kind::PrintStatic: {
            const eng::FieldInfo& f = staticField(c.path);
            return print(eng::fieldText(f, f.addr(nullptr)));
        }
        case Kind::PrintObjects:
            engine_.world().visitActive([&](eng::GameObject& o) {
                print(eng::quoteText(o.name()) + " " + eng::quoteText(o.tag()) + " " +
                      vecText(o.position().xy()));
                // Returning true keeps the visit going, so every active object is printed.
                return true;
            });
            return Held;
        case Kind::MarkLog: cursor_ = eng::Log::instance().written(); return Held;
        case Kind::MarkSound: {
            std::size_t first = 0;
            soundCursor_ = first + playedSounds(first).size();
            return Held;
        }
        case Kind::KeyPress:
            keyEvent(c.number, true);
            // Queued with Key::Count in place of a slot, since the bindings pick the slot at
            // release. A following Space, P or Escape tap therefore does not cancel this entry.
            pending_.push_back({1, true, eng::Key::Count, 0, {}, c.number});
            return Held;
        case Kind::PrintTimer: {
            const game::RunTimer* t = game::RunTimer::instance.get();
            return print(t ? std::to_string(t->levelFrames) + " " + std::to_string(t->runFrames)
                           : "none");
        }
        case Kind::ExpectBanner:
        case Kind::ExpectScore:
        case Kind::AdsMode:
        case Kind::AdsEnd: {
            // The services fill in one answer for all four commands: `expected` and `got` for a
            // failed expectation, and just the reason, in `got`, when the command could not run.
            ServiceAnswer a = runServiceCommand(engine_, c);
            if (a.status == Failed) return fail(c, a.expected, a.got);
            if (a.status == CannotRun) return cannot(c, a.got);
            return Held;
        }
        // Kinds without a case here go to expect, and those it does not know either end the run as
        // "unhandled command". A new Kind needs a case in one of the two switches.
        default: return expect(c);
    }
}

int Player::expect(const Command& c) {
    auto quoted = [](const std::string* t) { return t ? eng::quoteText(*t) : std::string("none"); };
    switch (c.kind) {
        case Kind::ExpectLevel: {
            const int* l = level();
            if (l && *l == c.number) return Held;
            return fail(c, "level " + std::to_string(c.number), l ? std::to_string(*l) : "none");
        }
        case Kind::ExpectScene:
            if (engine_.activeScene() == c.number) return Held;
            return fail(c, "scene " + std::to_string(c.number),
                        std::to_string(engine_.activeScene()));
        case Kind::ExpectTitle: {
            const std::string* t = title();
            if (t && *t == c.text) return Held;
            return fail(c, "title " + eng::quoteText(c.text), quoted(t));
        }
        case Kind::ExpectText: {
            const std::string* t =
                findOnObjectOrChild<std::string>(find(c.target), "text", eng::FieldType::Text);
            if (t && *t == c.text) return Held;
            return fail(c, "text " + eng::quoteText(c.text) + " on " + c.target.written, quoted(t));
        }
        case Kind::ExpectColour: {
            const eng::Colour* have =
                findOnObjectOrChild<eng::Colour>(find(c.target), "colour", eng::FieldType::Colour);
            const eng::Colour& want = c.colour;
            if (have && near(have->r, want.r) && near(have->g, want.g) && near(have->b, want.b) &&
                near(have->a, want.a))
                return Held;
            return fail(c, "colour " + colourText(want) + " on " + c.target.written,
                        have ? colourText(*have) : "none");
        }
        case Kind::ExpectActive: {
            bool found = find(c.target) != nullptr;
            if (found == c.yes) return Held;
            return fail(c, "active " + c.target.written + " " + yesNo(c.yes), yesNo(found));
        }
        case Kind::ExpectCount: {
            std::vector<eng::Ref> all;
            engine_.world().findAllByTag(c.target.key, all);
            if (static_cast<int>(all.size()) == c.number) return Held;
            return fail(c, "count " + c.target.written + " " + std::to_string(c.number),
                        std::to_string(all.size()));
        }
        case Kind::ExpectPosition: {
            eng::GameObject* obj = find(c.target);
            eng::Vec2 p = obj ? obj->position().xy() : eng::Vec2{};
            // `p` is zero when the object is missing, so `obj` must be tested first or an expected
            // position of 0 0 would match nothing at all. The tolerance applies to each axis on
            // its own.
            if (obj && near(p.x, c.x, c.tolerance) && near(p.y, c.y, c.tolerance)) return Held;
            return fail(c,
                        "position " + c.target.written + " " + vecText({c.x, c.y}) + " (within " +
                            numText(c.tolerance) + ")",
                        obj ? vecText(p) : "none");
        }
        case Kind::ExpectPref: {
            int have = engine_.prefs().getInt(c.text, 0);
            if (have == c.number) return Held;
            return fail(c, "pref " + c.text + " " + std::to_string(c.number), std::to_string(have));
        }
        case Kind::ExpectField: {
            std::string what = "field " + c.target.written + " " + c.path.cls + "." + c.path.field +
                               " " + wordText(c.value);
            eng::GameObject* obj = find(c.target);
            if (!obj) return fail(c, what, "none");
            eng::Behaviour* b = behaviourOf(obj, c.path.cls);
            if (!b) return fail(c, what, c.target.written + " without a " + c.path.cls);
            const eng::FieldInfo* f = b->classInfo().field(c.path.field);
            if (!f) return fail(c, what, "none");
            if (valueMatches(*f, f->addr(b), c.value)) return Held;
            return fail(c, what, eng::fieldText(*f, f->addr(b)));
        }
        case Kind::ExpectStatic: {
            const eng::FieldInfo& f = staticField(c.path);
            if (valueMatches(f, f.addr(nullptr), c.value)) return Held;
            return fail(c, "static " + c.path.cls + "." + c.path.field + " " + wordText(c.value),
                        eng::fieldText(f, f.addr(nullptr)));
        }
        case Kind::ExpectTimescale: {
            float have = engine_.clock().timeScale;
            if (near(have, c.x)) return Held;
            return fail(c, "timescale " + numText(c.x), numText(have));
        }
        case Kind::ExpectQuit: {
            const bool asked = engine_.quitRequested();
            if (asked == c.yes) return Held;
            return fail(c, std::string("quit ") + yesNo(c.yes), yesNo(asked));
        }
        case Kind::ExpectPlaying: {
            eng::GameObject* obj = find(c.target);
            std::string what = "playing " + c.target.written + " " + yesNo(c.yes);
            if (!obj) return fail(c, what, "none");
            // Looks on the object alone, not its first child, unlike the text and colour
            // expectations.
            const bool* playing = findField<bool>(obj, "playing", eng::FieldType::Bool);
            if (!playing) return fail(c, what, c.target.written + " without an audio source");
            if (*playing == c.yes) return Held;
            return fail(c, what, yesNo(*playing));
        }
        case Kind::ExpectLog:
        case Kind::ExpectNolog: {
            // The cursor counts every line written; the log keeps only the newest ones.
            const eng::Log& log = eng::Log::instance();
            const auto& lines = log.lines();
            std::string text = eng::quoteText(c.text);
            // Lines after the cursor have been dropped, and one of them might have matched.
            // Neither `expect log` nor `expect nolog` can then be answered, so both fail.
            if (cursor_ < log.dropped())
                return fail(c,
                            std::string(c.kind == Kind::ExpectNolog ? "no " : "") + "log " + text +
                                " after the log cursor",
                            "the cursor at log line " + std::to_string(cursor_ + 1) +
                                ", which the log no longer keeps (it keeps the last " +
                                std::to_string(log.capacity()) + " lines; " +
                                std::to_string(log.dropped()) + " were dropped)");
            // Turns the running line number into an index of the kept lines. With 1000 lines
            // dropped and the cursor at 1200 the search starts at index 200. The test above keeps
            // the unsigned subtraction from wrapping.
            std::size_t from = std::min(cursor_ - log.dropped(), lines.size());
            std::size_t at = from;
            while (at < lines.size() && lines[at].text != c.text) ++at;
            bool found = at < lines.size();
            if (c.kind == Kind::ExpectNolog) {
                if (!found) return Held;
                return fail(c, "no log " + text + " after the log cursor",
                            "it at log line " + std::to_string(log.dropped() + at + 1));
            }
            if (found) {
                // Moves just past the match, so successive `expect log` commands must find their
                // lines in order and one line cannot serve twice. With 1000 dropped, a match at
                // index 203 puts the cursor at 1204. `expect nolog` leaves it where it was.
                cursor_ = log.dropped() + at + 1;
                return Held;
            }
            return fail(c, "log " + text + " after the log cursor",
                        "none in the " + std::to_string(lines.size() - from) + " lines after it");
        }
        case Kind::ExpectSound:
        case Kind::ExpectNosound: {
            // The cursor counts every one-shot ever started; the backend keeps the last ones.
            std::size_t first = 0;
            const std::vector<std::string> played = playedSounds(first);
            // Taking the larger value before subtracting keeps the unsigned result from wrapping.
            // With 40 sounds dropped, a cursor at 50 starts at index 10, and one at 30 starts at
            // index 0, the oldest sound still kept.
            const std::size_t from = std::min(std::max(soundCursor_, first) - first, played.size());
            std::size_t at = from;
            while (at < played.size() && !c.text.empty() && !isSoundOf(played[at], c.text)) ++at;
            // With no name given, the loop above stops at once, so any one-shot after the cursor
            // counts as found.
            const bool found = at < played.size();
            const std::string name = c.text.empty() ? "sound" : "sound " + c.text;
            if (c.kind == Kind::ExpectNosound) {
                if (!found) return Held;
                return fail(c, "no " + name + " after the sound cursor", "'" + played[at] + "'");
            }
            if (found) {
                // As with the log, a found sound is used up, so expecting the same sound twice
                // needs two of them. `expect nosound` does not move the cursor.
                soundCursor_ = first + at + 1;
                return Held;
            }
            std::string heard;
            for (std::size_t i = from; i < played.size(); ++i)
                heard += (heard.empty() ? "" : " ") + played[i];
            return fail(c, name + " after the sound cursor", heard.empty() ? "no sound" : heard);
        }
        default: return cannot(c, "unhandled command");
    }
}

bool readWhole(const std::string& path, std::string& text, std::string& error) {
    std::string why;
    if (eng::readWholeFile(path, kMaxScriptBytes, text, why)) return true;
    // Recognises the size limit by the opening words of readWholeFile's message, so the two must
    // stay in step; otherwise the general message is used. The shift turns the limit back into
    // megabytes, here 16.
    if (why.rfind("larger than", 0) == 0)
        error = "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
    else
        error = "cannot read the script: " + why;
    return false;
}

}  // namespace

int play(eng::Engine& engine, const Script& script, Devices& devices, std::ostream& out,
         std::ostream& err) {
    // Runs on a script that is already parsed and checked; the checks are not repeated here.
    return Player(engine, script, devices, out, err).run();
}

int playFile(eng::Engine& engine, const std::string& path, Devices& devices, std::ostream& out,
             std::ostream& err) {
    std::string error;
    std::optional<Script> script;
    {
        std::string text;  // the script keeps its own copy
        if (!readWhole(path, text, error)) {
            err << path << ":0: " << error << std::endl;
            return CannotRun;
        }
        script = parseScript(text, path, error);
    }
    // The order matters: checkScript is reached only when parsing gave a script. Whichever of the
    // two fails has set `error`, with file and line already in it.
    if (!script || !checkScript(*script, eng::Registry::instance(), engine.sceneCount(), error)) {
        err << error << std::endl;
        return CannotRun;
    }
    return play(engine, *script, devices, out, err);
}

}  // namespace app::script
