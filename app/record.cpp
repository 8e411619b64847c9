#include "app/record.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "app/game_lookup.hpp"
#include "app/script_devices.hpp"
#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/base/file_read.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game_manager.hpp"
#include "game/game_settings.hpp"
#include "game/run_timer.hpp"

namespace app {

namespace {

constexpr float kFrame = kRecordingFrame;
constexpr const char* kHeader = kRecordingHeader;

std::string hex(std::uint64_t v) {
    return hashText(v);
}

}  // namespace

std::string ReplayAccount::text() const {
    std::ostringstream out;
    for (const Item& i : items) {
        switch (i.kind) {
            case Item::Start: out << "start " << i.level; break;
            case Item::Clear:
                out << "clear " << i.level << " " << i.frames << " " << i.frame << " " << i.time
                    << "\n";
                continue;
            case Item::Skip: out << "skip " << i.level; break;
        }
        out << " " << i.frame << "\n";
    }
    if (openLevel > 0) out << "open " << openLevel << " " << openTime << "\n";
    out << "frames " << frames << "\n";
    return out.str();
}

namespace {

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

std::optional<script::Script> parseScriptLine(std::string_view text, std::string& why) {
    return script::parseScript(text, "", why);
}

void playScriptLine(eng::Engine& engine, const script::Script& s,
                    std::unique_ptr<script::Devices>& devices) {
    std::ostringstream out;
    if (!devices) devices = script::engineDevices(engine);
    script::play(engine, s, *devices, out, std::cerr);
}

constexpr ScriptLines kScriptLines{&parseScriptLine, &playScriptLine};

// What each word of a line may be.
enum class Arg {
    Frame,   // a frame number, 0 to the frame budget
    Whole,   // a whole number within the form's range
    Flag,    // 1 or 0
    Real,    // a finite number (decimal or C's %a form) within the form's range
    Text,    // any word (the recorder quotes names)
    Script,  // one quoted script line of the kinds a recording may hold
    Hash,    // 16 hex digits
};
struct ArgForm {
    Arg type;
    double min = 0, max = 0;
};
struct LineForm {
    const char* word;  // the first word, or the second one after the frame of an event
    Event::Kind kind;
    std::vector<ArgForm> args;
};

constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kPointerFar = 1e6;      // window pixels; far off any screen
constexpr double kWindowMax = 16384;     // pixels a side
constexpr double kLongestFrame = 86400;  // seconds; the clock takes at most 0.1 s of any
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxNames = 256;  // a few per game controller

const std::vector<LineForm>& eventForms() {
    static const std::vector<LineForm> forms = {
        {"key", Event::Key, {{Arg::Whole, 0, static_cast<int>(eng::Key::Count) - 1}, {Arg::Flag}}},
        {"axis", Event::Axis, {{Arg::Text}, {Arg::Text}, {Arg::Real, -1, 1}}},
        {"axisclear", Event::AxisClear, {{Arg::Text}, {Arg::Text}}},
        {"button", Event::Button, {{Arg::Text}, {Arg::Text}, {Arg::Flag}}},
        {"releaseall", Event::ReleaseAll, {}},
        {"down",
         Event::Down,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"move",
         Event::Move,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"up",
         Event::Up,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"cancel", Event::Cancel, {{Arg::Whole, kIntMin, kIntMax}}},
        {"window", Event::Window, {{Arg::Whole, 1, kWindowMax}, {Arg::Whole, 1, kWindowMax}}},
        {"nav", Event::Nav, {{Arg::Whole, 0, static_cast<int>(eng::Nav::Confirm)}}},
        {"capture", Event::Capture, {{Arg::Whole, kIntMin, kIntMax}}},
        {"script", Event::Script, {{Arg::Script}}},
        {"dt", Event::Dt, {{Arg::Real, 0, kLongestFrame}}},
    };
    return forms;
}

std::string formText(const LineForm& f) {
    std::string out = f.word;
    for (const ArgForm& a : f.args) {
        switch (a.type) {
            case Arg::Frame: out += " FRAME"; break;
            case Arg::Whole: out += " N"; break;
            case Arg::Flag: out += " 1|0"; break;
            case Arg::Real: out += " X"; break;
            case Arg::Text: out += " \"NAME\""; break;
            case Arg::Script: out += " \"LINE\""; break;
            case Arg::Hash: out += " HEX"; break;
        }
    }
    return out;
}

std::string rangeText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e18) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s << v;
    return s.str();
}

// A whole number, as the recorder writes them: decimal digits with an optional sign.
bool wholeWord(const script::Word& w, long long& out) {
    if (w.quoted || w.text.empty()) return false;
    const char* b = w.text.data();
    const char* e = b + w.text.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

// A finite number: decimal, or C's %a form as the recorder writes floats (never inf or nan).
bool realWord(const script::Word& w, double& out) {
    if (w.quoted || w.text.empty()) return false;
    for (char c : w.text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' &&
            c != 'x' && c != 'X' && c != 'p' && c != 'P')
            return false;
    errno = 0;
    char* stop = nullptr;
    out = std::strtod(w.text.c_str(), &stop);
    return stop == w.text.c_str() + w.text.size() && std::isfinite(out) &&
           std::isfinite(static_cast<float>(out));
}

bool hashWord(const script::Word& w) {
    if (w.quoted || w.text.size() != 16) return false;
    for (char c : w.text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The script lines a recording may hold: those that act on the game directly.
bool recordable(script::Kind k) {
    using script::Kind;
    return k == Kind::Call || k == Kind::Place || k == Kind::PrefSet || k == Kind::PrefDelete ||
           k == Kind::Load;
}

// The checked values of a line's words, in order.
struct Values {
    std::vector<long long> whole;
    std::vector<double> real;
    std::vector<std::string> text;
};

// Checks `words` (the name already matched) against `args`; the reason for the first bad word
// in `why`.
bool checkArgs(const std::vector<script::Word>& words, std::size_t first,
               const std::vector<ArgForm>& args, const std::string& usage, Values& v,
               std::string& why) {
    if (words.size() - first != args.size()) {
        why = "usage: " + usage;
        return false;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const script::Word& w = words[first + i];
        const ArgForm& a = args[i];
        auto bad = [&](const std::string& what) {
            why = "'" + w.text + "' is not " + what + " (" + usage + ")";
            return false;
        };
        switch (a.type) {
            case Arg::Frame:
            case Arg::Whole:
            case Arg::Flag: {
                long long n = 0;
                double min = a.type == Arg::Flag ? 0 : a.type == Arg::Frame ? 0 : a.min;
                double max = a.type == Arg::Flag    ? 1
                             : a.type == Arg::Frame ? script::kMaxFramesInAll
                                                    : a.max;
                if (!wholeWord(w, n)) return bad("a whole number");
                if (n < min || n > max)
                    return bad(a.type == Arg::Flag
                                   ? "1 or 0"
                                   : "within " + rangeText(min) + " to " + rangeText(max));
                v.whole.push_back(n);
                break;
            }
            case Arg::Real: {
                double x = 0;
                if (!realWord(w, x)) return bad("a finite number");
                if (x < a.min || x > a.max)
                    return bad("within " + rangeText(a.min) + " to " + rangeText(a.max));
                v.real.push_back(x);
                break;
            }
            case Arg::Text:
            case Arg::Script: v.text.push_back(w.text); break;
            case Arg::Hash:
                if (!hashWord(w)) return bad("a hash of 16 hex digits");
                v.text.push_back(w.text);
                break;
        }
    }
    return true;
}

// Reads a recording's text, checking every line.
bool readRecording(std::string_view text, long maxFrames, const ScriptLines* scripts, Recording& r,
                   std::string& error) {
    std::string why;
    int lineNo = 0;
    // A line is at most one event: no growing (and copying) the list as it fills.
    r.events.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    auto bad = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNo) + ": " + reason;
        return false;
    };
    std::map<std::string, std::uint32_t> textIds;
    std::map<std::string, std::size_t> scriptIds;
    auto textId = [&](const std::string& t) {
        auto [it, added] = textIds.emplace(t, static_cast<std::uint32_t>(r.texts.size()));
        if (added) r.texts.push_back(t);
        return it->second;
    };
    const LineForm seedForm{"seed", Event::Key, {{Arg::Whole, 0, 4294967295.0}}};
    const LineForm prefForm{"pref", Event::Key, {{Arg::Text}, {Arg::Whole, kIntMin, kIntMax}}};
    const LineForm markForm{"hash", Event::Key, {{Arg::Frame}, {Arg::Hash}}};
    const LineForm endForm{"end", Event::Key, {{Arg::Frame}, {Arg::Hash}}};
    long lastFrame = 0;    // frames only go forward through the file
    bool started = false;  // a frame line was read: the session's start lines are over
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t stop = text.find('\n', pos);
        if (stop == std::string::npos) stop = text.size();
        std::string_view line(text.data() + pos, stop - pos);
        pos = stop + 1;
        ++lineNo;
        if (line.size() > kMaxLineBytes)
            return bad("longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (lineNo == 1) {
            if (line != kHeader) return bad("not a paperdoor recording");
            continue;
        }
        if (r.end >= 0) return bad("a line after the end line");
        auto words = script::splitWords(line, why);
        if (!words || words->empty()) return bad(why.empty() ? "an empty line" : why);
        const auto& w = *words;
        const std::string& first = w[0].text;
        Values v;
        auto check = [&](const LineForm& f, std::size_t from) {
            return checkArgs(w, from, f.args, formText(f), v, why) || bad(why);
        };
        auto frameAt = [&](long frame) {
            if (frame < lastFrame)
                return bad("frame " + std::to_string(frame) + " comes after frame " +
                           std::to_string(lastFrame));
            lastFrame = frame;
            started = true;
            return true;
        };
        auto startLine = [&] {
            return !started || bad("'" + first + "' belongs before the first frame's lines");
        };
        if (w[0].quoted) return bad("unknown line");
        if (first == "seed") {
            if (!startLine() || !check(seedForm, 1)) return false;
            r.seed = static_cast<std::uint32_t>(v.whole[0]);
        } else if (first == "pref") {
            if (!startLine() || !check(prefForm, 1)) return false;
            r.prefs.emplace_back(v.text[0], static_cast<int>(v.whole[0]));
        } else if (first == "version" || first == "assets") {
            // An empty value (a digest that could not be made) is left unchecked.
            const LineForm form{first.c_str(), Event::Key, {{Arg::Text}}};
            if (!startLine() || (w.size() > 1 && !check(form, 1))) return false;
            (first == "version" ? r.version : r.assets) = w.size() > 1 ? v.text[0] : "";
        } else if (first == "hash" || first == "end") {
            if (!check(first == "end" ? endForm : markForm, 1)) return false;
            long frame = static_cast<long>(v.whole[0]);
            if (!frameAt(frame)) return false;
            if (first == "end") {
                r.end = frame;
                r.endHash = v.text[0];
            } else {
                if (frame == 0) return bad("a hash of frame 0 (hashes follow a frame)");
                if (!r.hashes.empty() && r.hashes.back().first == frame)
                    return bad("a second hash of frame " + std::to_string(frame));
                r.hashes.emplace_back(frame, v.text[0]);
            }
        } else {
            long long frame = 0;
            if (!wholeWord(w[0], frame)) return bad("unknown line '" + first + "'");
            if (frame < 0 || frame > script::kMaxFramesInAll)
                return bad("frame " + first + " is not within 0 to " +
                           std::to_string(script::kMaxFramesInAll));
            if (w.size() < 2) return bad("an event line without its event");
            const LineForm* form = nullptr;
            for (const LineForm& f : eventForms())
                if (!w[1].quoted && w[1].text == f.word) form = &f;
            if (!form) return bad("unknown event '" + w[1].text + "'");
            if (!check(*form, 2) || !frameAt(static_cast<long>(frame))) return false;
            Event e;
            e.frame = static_cast<long>(frame);
            e.kind = form->kind;
            switch (e.kind) {
                case Event::Key:
                    e.a = static_cast<int>(v.whole[0]);
                    e.b = static_cast<int>(v.whole[1]);
                    break;
                case Event::Axis:
                case Event::AxisClear:
                case Event::Button:
                    e.name = textId(v.text[0]);
                    e.source = textId(v.text[1]);
                    if (r.texts.size() > kMaxNames)
                        return bad("more than " + std::to_string(kMaxNames) +
                                   " different axis, button and source names");
                    if (e.kind == Event::Axis) e.x = static_cast<float>(v.real[0]);
                    if (e.kind == Event::Button) e.b = static_cast<int>(v.whole[0]);
                    break;
                case Event::ReleaseAll: break;
                case Event::Down:
                case Event::Move:
                case Event::Up:
                    e.a = static_cast<int>(v.whole[0]);
                    e.x = static_cast<float>(v.real[0]);
                    e.y = static_cast<float>(v.real[1]);
                    break;
                case Event::Cancel:
                case Event::Nav:
                case Event::Capture: e.a = static_cast<int>(v.whole[0]); break;
                case Event::Window:
                    e.a = static_cast<int>(v.whole[0]);
                    e.b = static_cast<int>(v.whole[1]);
                    break;
                case Event::Script: {
                    if (!scripts) return bad("a player's session holds inputs only");
                    if (!w[2].quoted) return bad("a script line must be quoted");
                    auto [it, added] = scriptIds.emplace(v.text[0], r.scripts.size());
                    if (added) {
                        auto s = scripts->parse(v.text[0], why);
                        if (!s || s->commands.size() != 1)
                            return bad("the script line " + eng::quoteText(v.text[0]) +
                                       " is not one command" +
                                       (s ? std::string() : " (" + why + ")"));
                        if (!recordable(s->commands[0].kind))
                            return bad("the script line " + eng::quoteText(v.text[0]) +
                                       " is not one a recording holds (call, place, pref, "
                                       "load)");
                        r.scripts.push_back(std::move(*s));
                        r.scriptLines.push_back(lineNo);
                    }
                    e.a = static_cast<int>(it->second);
                    break;
                }
                case Event::Dt: e.x = static_cast<float>(v.real[0]); break;
            }
            r.events.push_back(e);
        }
    }
    if (r.end < 0) return bad("no end line: the recording was cut short");
    if (r.end > maxFrames)
        return bad("the recording runs " + std::to_string(r.end) + " frames, more than the " +
                   std::to_string(maxFrames) + " this replay allows");
    return true;
}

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

// Watches a replay for what it produces: level starts (the leaderboard reports of the level
// start), clears and skips (the run timer's level going up, as the timer tells them apart).
class AccountKeeper {
public:
    AccountKeeper(eng::Engine& engine, ReplayAccount* account)
        : engine_(engine),
          account_(account),
          sdks_(account && engine.hasSdks() ? dynamic_cast<eng::sdk::LocalSdks*>(&engine.sdks())
                                            : nullptr) {}

    void afterFrame(long frame) {
        if (!account_) return;
        account_->frames = frame;
        if (sdks_) {
            // The stand-ins keep only their last calls; a frame makes far fewer than that.
            const auto& calls = sdks_->calls();
            const std::size_t made = sdks_->callsMade();
            for (; seen_ < made; ++seen_) {
                const std::size_t back = made - seen_;
                if (back > calls.size()) continue;
                const std::string& call = calls[calls.size() - back];
                if (call.rfind("report ", 0) == 0)
                    add(ReplayAccount::Item::Start,
                        std::atoi(call.c_str() + std::strlen("report ")), 0, frame);
            }
        }
        const game::RunTimer* t = game::RunTimer::instance.get();
        if (!t) return;
        if (t->level != level_ && level_ > 0 && level_ < 30 && t->level == level_ + 1)
            add(game::GameManager::isSkip ? ReplayAccount::Item::Skip : ReplayAccount::Item::Clear,
                level_, game::GameManager::isSkip ? 0 : levelFrames_, frame);
        // The frame the timer just counted, by its length (the engine's clamped real seconds).
        const double sixtieths = static_cast<double>(engine_.clock().unscaledDeltaTime()) * 60.0;
        if (t->level != level_ || t->levelFrames < levelFrames_)
            levelTime_ = t->levelFrames > 0 ? sixtieths : 0;
        else if (t->levelFrames > levelFrames_)
            levelTime_ += sixtieths;
        level_ = t->level;
        levelFrames_ = t->levelFrames;
        account_->openLevel = level_;
        account_->openTime = std::lround(levelTime_);
    }

private:
    void add(ReplayAccount::Item::Kind kind, int level, long frames, long frame) {
        ReplayAccount::Item item{kind, level, frames, frame};
        if (kind == ReplayAccount::Item::Clear) item.time = std::lround(levelTime_);
        account_->items.push_back(item);
    }

    eng::Engine& engine_;
    ReplayAccount* account_;
    eng::sdk::LocalSdks* sdks_;
    std::size_t seen_ = 0;
    int level_ = 0;
    long levelFrames_ = 0;
    double levelTime_ = 0;  // 60ths of a second the timer has counted for level_
};

}  // namespace

int replay(const std::string& path, const std::string& assets, ReplayAccount* account) {
    std::string text, why;
    if (!eng::readWholeFile(path, kMaxRecordingBytes, text, why)) {
        std::fprintf(stderr, "replay: %s: cannot read the recording: %s\n", path.c_str(),
                     why.c_str());
        return 2;
    }
    return replayText(text, path, assets, account);
}

int replayText(std::string_view text, const std::string& path, const std::string& assets,
               ReplayAccount* account, long maxFrames) {
    Recording rec;
    std::string error;
    if (!readRecording(text, maxFrames, &kScriptLines, rec, error)) {
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    // A session plays the same only on the game and the data it was made with.
    if (!rec.version.empty() && rec.version != gameVersion()) {
        std::fprintf(stderr, "replay: %s: recorded with version %s, this is version %s\n",
                     path.c_str(), rec.version.c_str(), gameVersion());
        return 2;
    }
    if (!rec.assets.empty()) {
        std::string have = assetsDigest(assets);
        if (rec.assets != have) {
            std::fprintf(stderr,
                         "replay: %s: recorded with other assets (digest %s), these are %s\n",
                         path.c_str(), rec.assets.c_str(), have.c_str());
            return 2;
        }
    }
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = assets;
    config.seed = rec.seed;
    eng::Engine engine(config);
    game::applyGameSettings(engine);
    eng::makeStandardSystems(engine);
    for (const auto& [key, value] : rec.prefs) engine.prefs().setInt(key, value);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    // The script lines name operations, classes and scenes this game must have.
    for (std::size_t i = 0; i < rec.scripts.size(); ++i) {
        if (!script::checkScript(rec.scripts[i], eng::Registry::instance(), engine.sceneCount(),
                                 error)) {
            // The script's own place (":1: ") is the recording's line.
            std::fprintf(stderr, "replay: %s: line %d: %s\n", path.c_str(), rec.scriptLines[i],
                         error.substr(error.find(": ") + 2).c_str());
            return 2;
        }
    }
    Replayer player(engine, *engine.system<eng::UiSystem>(), rec, &kScriptLines);
    auto differs = [&](long frame, const std::string& want, const std::string& got) {
        std::fprintf(stderr,
                     "replay: %s: the state differs from the recording at frame %ld (second %ld "
                     "of play): recorded %s, replayed %s\n",
                     path.c_str(), frame, (frame - 1) / 60 + 1, want.c_str(), got.c_str());
        return 1;
    };
    AccountKeeper keeper(engine, account);
    std::size_t next = 0, nextHash = 0;
    for (long frame = 0; frame < rec.end; ++frame) {
        float dt = kFrame;
        for (; next < rec.events.size() && rec.events[next].frame == frame; ++next)
            player.apply(rec.events[next], dt);
        engine.frame(dt);
        keeper.afterFrame(frame + 1);
        if (nextHash < rec.hashes.size() && rec.hashes[nextHash].first == frame + 1) {
            const std::string& want = rec.hashes[nextHash++].second;
            std::string got = hex(stateHash(engine));
            if (got != want) return differs(frame + 1, want, got);
        }
    }
    // Inputs after the last frame (a script's closing commands) count for the final state.
    for (float dt = kFrame; next < rec.events.size(); ++next) player.apply(rec.events[next], dt);
    std::string final = hex(stateHash(engine));
    std::printf("hash %s\n", final.c_str());
    if (final != rec.endHash) return differs(rec.end, rec.endHash, final);
    return 0;
}

}  // namespace app

namespace app {

struct Playback::State {
    Recording rec;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<Replayer> player;
    std::size_t next = 0;
};

Playback::Playback(std::string_view text, const std::string& assets)
    : s_(std::make_unique<State>()) {
    if (!readRecording(text, script::kMaxFramesInAll, nullptr, s_->rec, error_)) return;
    if (!s_->rec.version.empty() && s_->rec.version != gameVersion()) {
        error_ = "recorded with version " + s_->rec.version;
        return;
    }
    if (!s_->rec.assets.empty() && s_->rec.assets != assetsDigest(assets)) {
        error_ = "recorded with other assets";
        return;
    }
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = assets;
    config.seed = s_->rec.seed;
    s_->engine = std::make_unique<eng::Engine>(config);
    eng::Engine& engine = *s_->engine;
    game::applyGameSettings(engine);
    eng::makeStandardSystems(engine);
    for (const auto& [key, value] : s_->rec.prefs) engine.prefs().setInt(key, value);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) {
        error_ = errors.empty() ? "the game cannot start" : errors.front();
        return;
    }
    s_->player =
        std::make_unique<Replayer>(engine, *engine.system<eng::UiSystem>(), s_->rec, nullptr);
}

Playback::~Playback() = default;

eng::Engine& Playback::engine() {
    return *s_->engine;
}

long Playback::frames() const {
    return s_->rec.end;
}

bool Playback::step() {
    if (!ok() || frame_ >= s_->rec.end) return false;
    float dt = kFrame;
    for (; s_->next < s_->rec.events.size() && s_->rec.events[s_->next].frame == frame_; ++s_->next)
        s_->player->apply(s_->rec.events[s_->next], dt);
    s_->engine->frame(dt);
    ++frame_;
    return true;
}

bool Playback::skipTo(int level) {
    auto at = [level] {
        const game::RunTimer* t = game::RunTimer::instance.get();
        return t && t->level == level;
    };
    while (!at())
        if (!step()) return false;
    return true;
}

}  // namespace app
