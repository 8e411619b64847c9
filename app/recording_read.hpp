#pragma once
// A recording's text read and checked, and its inputs fed to a game: what a replay and a watched
// run share (the format is in docs/scripting.md).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/script_devices.hpp"
#include "app/script_parse.hpp"
#include "engine/engine.hpp"
#include "engine/ui/ui_system.hpp"

namespace app::recording {

// One input or direct command of a recording, decoded and checked when the file is read.
struct Event {
    enum Kind : std::uint8_t {
        Key,
        Axis,
        AxisClear,
        Button,
        ReleaseAll,
        Down,
        Move,
        Up,
        Cancel,
        Window,
        Nav,
        Capture,
        Script,
        Dt
    };
    long frame = 0;
    Kind kind = Key;
    int a = 0, b = 0;  // key and 1|0; pointer id; window w and h; menu move; key code; script
    float x = 0, y = 0;
    std::uint32_t name = 0, source = 0;  // axis or button, and its source: Recording::texts
};

struct Recording {
    std::uint32_t seed = 12345;
    std::vector<std::pair<std::string, int>> prefs;
    std::vector<Event> events;  // in file order, which is frame order
    std::vector<std::string> texts;
    std::vector<script::Script> scripts;
    std::vector<int> scriptLines;                      // where each first stands
    std::vector<std::pair<long, std::string>> hashes;  // in frame order
    long end = -1;
    std::string endHash;
    std::string version, assets;  // empty: not recorded (older recordings)
};

// The script lines of a test's or a script's session, read and played; a player's session
// (a run watched) holds inputs only and is read without them: the page links no script runner.
struct ScriptLines {
    std::optional<script::Script> (*parse)(std::string_view text, std::string& why);
    void (*play)(eng::Engine& engine, const script::Script& s,
                 std::unique_ptr<script::Devices>& devices);
};

/// Reads a recording's text, checking every line; script lines only with `scripts`.
bool readRecording(std::string_view text, long maxFrames, const ScriptLines* scripts, Recording& r,
                   std::string& error);

class Replayer {
public:
    Replayer(eng::Engine& engine, eng::UiSystem& ui, const Recording& rec,
             const ScriptLines* scripts)
        : engine_(engine), ui_(ui), rec_(rec), scripts_(scripts) {}

    // Applies one event; a `dt` one sets the length of the coming frame in `dt`.
    void apply(const Event& e, float& dt) {
        auto& in = engine_.input();
        const std::string& name = rec_.texts.empty() ? kNone : rec_.texts[e.name];
        const std::string& source = rec_.texts.empty() ? kNone : rec_.texts[e.source];
        switch (e.kind) {
            case Event::Key: in.setKey(static_cast<eng::Key>(e.a), e.b != 0); break;
            case Event::Axis: in.setAxisSource(name, source, e.x); break;
            case Event::AxisClear: in.clearAxisSource(name, source); break;
            case Event::Button: in.setButtonSource(name, source, e.b != 0); break;
            case Event::ReleaseAll: in.releaseAll(); break;
            case Event::Down: ui_.pointerDown(e.a, {e.x, e.y}); break;
            case Event::Move: ui_.pointerMove(e.a, {e.x, e.y}); break;
            case Event::Up: ui_.pointerUp(e.a, {e.x, e.y}); break;
            case Event::Cancel: ui_.pointerCancel(e.a); break;
            case Event::Window: ui_.setWindowSize(e.a, e.b); break;
            case Event::Nav: in.pushNav(static_cast<eng::Nav>(e.a)); break;
            case Event::Capture: {
                eng::Key slot;
                bool held;
                in.physicalKey(e.a, true, slot, held);
                break;
            }
            case Event::Script:
                if (scripts_)
                    scripts_->play(engine_, rec_.scripts[static_cast<std::size_t>(e.a)], devices_);
                break;
            case Event::Dt: dt = e.x; break;
        }
    }

private:
    static inline const std::string kNone;
    eng::Engine& engine_;
    eng::UiSystem& ui_;
    const Recording& rec_;
    const ScriptLines* scripts_;
    std::unique_ptr<script::Devices> devices_;
};

}  // namespace app::recording
