#include "app/record.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "app/game_lookup.hpp"
#include "app/script_devices.hpp"
#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game_settings.hpp"

namespace app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kHeader = "paperdoor-record 1";

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    void bytes(const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ull;
        }
    }
    void num(long long v) { bytes(&v, sizeof v); }
    void real(float v) { num(std::llround(static_cast<double>(v) * 1000.0)); }
    void text(const std::string& s) {
        num(static_cast<long long>(s.size()));
        bytes(s.data(), s.size());
    }
};

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string hexFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}

}  // namespace

std::uint64_t stateHash(eng::Engine& engine) {
    Hasher h;
    h.num(engine.activeScene());
    const int* level = currentLevel();
    h.num(level ? *level : -1);
    h.real(engine.clock().timeScale);
    if (eng::GameObject* p = engine.world().findByTag("player").get()) {
        eng::Vec3 pos = p->position();
        h.real(pos.x);
        h.real(pos.y);
        h.real(p->rotation());
        h.real(p->localScale().x);
    } else {
        h.num(0);
    }
    for (const auto& [key, value] : engine.prefs().values()) {
        h.text(key);
        h.num(value);
    }
    return h.h;
}

Recorder::Recorder(eng::Engine& engine, const std::string& path, std::uint32_t seed)
    : engine_(engine), out_(path, std::ios::trunc) {
    out_ << kHeader << "\nseed " << seed << "\n";
    for (const auto& [key, value] : engine.prefs().values())
        out_ << "pref " << eng::quoteText(key) << " " << value << "\n";
    engine_.input().tap = [this](const eng::InputEvent& e) { input(e); };
    engine_.setFrameObserver(this);
}

Recorder::~Recorder() {
    engine_.setFrameObserver(nullptr);
    engine_.input().tap = nullptr;
    out_ << "end " << frames_ << " " << hex(stateHash(engine_)) << "\n";
}

void Recorder::scriptLine(const std::string& line) {
    out_ << frames_ << " script " << eng::quoteText(line) << "\n";
}

void Recorder::input(const eng::InputEvent& e) {
    // What the game feeds itself inside a frame (a touch button driving its axis) follows from
    // the inputs and is not recorded.
    if (engine_.inFrame()) return;
    using K = eng::InputEvent::Kind;
    out_ << frames_ << " ";
    switch (e.kind) {
        case K::Key: out_ << "key " << e.code << " " << e.down; break;
        case K::Axis:
            out_ << "axis " << eng::quoteText(e.name) << " " << eng::quoteText(e.source) << " "
                 << hexFloat(e.x);
            break;
        case K::AxisClear:
            out_ << "axisclear " << eng::quoteText(e.name) << " " << eng::quoteText(e.source);
            break;
        case K::Button:
            out_ << "button " << eng::quoteText(e.name) << " " << eng::quoteText(e.source) << " "
                 << e.down;
            break;
        case K::ReleaseAll: out_ << "releaseall"; break;
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            out_ << (e.kind == K::PointerDown   ? "down "
                     : e.kind == K::PointerMove ? "move "
                                                : "up ")
                 << e.code << " " << hexFloat(e.x) << " " << hexFloat(e.y);
            break;
        case K::PointerCancel: out_ << "cancel " << e.code; break;
        case K::WindowSize: out_ << "window " << e.code << " " << static_cast<int>(e.y); break;
        case K::Nav: out_ << "nav " << e.code; break;
        case K::Captured: out_ << "capture " << e.code; break;
    }
    out_ << "\n";
}

void Recorder::frameStarting(float realSeconds) {
    if (realSeconds != kFrame) out_ << frames_ << " dt " << hexFloat(realSeconds) << "\n";
}

void Recorder::frameEnded() {
    ++frames_;
    if (frames_ % kHashEvery == 0)
        out_ << "hash " << frames_ << " " << hex(stateHash(engine_)) << "\n";
}

namespace {

struct Recording {
    std::uint32_t seed = 12345;
    std::vector<std::pair<std::string, int>> prefs;
    std::multimap<long, std::vector<script::Word>> events;  // by frame, in file order
    std::map<long, float> dt;
    std::map<long, std::string> hashes;
    long end = -1;
    std::string endHash;
};

bool readRecording(const std::string& path, Recording& r, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording";
        return false;
    }
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (lineNo == 1) {
            if (line != kHeader) return bad("not a paperdoor recording");
            continue;
        }
        std::string why;
        auto words = script::splitWords(line, why);
        if (!words || words->empty()) return bad(why.empty() ? "an empty line" : why);
        const auto& w = *words;
        const std::string& first = w[0].text;
        if (first == "seed" && w.size() == 2) {
            r.seed = static_cast<std::uint32_t>(std::strtoul(w[1].text.c_str(), nullptr, 10));
        } else if (first == "pref" && w.size() == 3) {
            r.prefs.emplace_back(w[1].text, std::atoi(w[2].text.c_str()));
        } else if ((first == "hash" || first == "end") && w.size() == 3) {
            long frame = std::atol(w[1].text.c_str());
            if (first == "end")
                r.end = frame, r.endHash = w[2].text;
            else
                r.hashes[frame] = w[2].text;
        } else if (w.size() >= 2 && w[1].text == "dt" && w.size() == 3) {
            r.dt[std::atol(first.c_str())] = std::strtof(w[2].text.c_str(), nullptr);
        } else if (w.size() >= 2) {
            r.events.emplace(std::atol(first.c_str()),
                             std::vector<script::Word>(w.begin() + 1, w.end()));
        } else {
            return bad("unknown line");
        }
    }
    if (r.end < 0) return bad("no end line: the recording was cut short");
    return true;
}

class Replayer {
public:
    Replayer(eng::Engine& engine, eng::UiSystem& ui, const std::string& file)
        : engine_(engine), ui_(ui), file_(file) {}

    void apply(const std::vector<script::Word>& w) {
        auto& in = engine_.input();
        auto num = [&](std::size_t i) { return std::strtof(w.at(i).text.c_str(), nullptr); };
        auto integer = [&](std::size_t i) { return std::atoi(w.at(i).text.c_str()); };
        const std::string& kind = w[0].text;
        if (kind == "key") {
            int k = integer(1);
            if (k >= 0 && k < static_cast<int>(eng::Key::Count))
                in.setKey(static_cast<eng::Key>(k), integer(2) != 0);
        } else if (kind == "axis") {
            in.setAxisSource(w.at(1).text, w.at(2).text, num(3));
        } else if (kind == "axisclear") {
            in.clearAxisSource(w.at(1).text, w.at(2).text);
        } else if (kind == "button") {
            in.setButtonSource(w.at(1).text, w.at(2).text, integer(3) != 0);
        } else if (kind == "releaseall") {
            in.releaseAll();
        } else if (kind == "down") {
            ui_.pointerDown(integer(1), {num(2), num(3)});
        } else if (kind == "move") {
            ui_.pointerMove(integer(1), {num(2), num(3)});
        } else if (kind == "up") {
            ui_.pointerUp(integer(1), {num(2), num(3)});
        } else if (kind == "cancel") {
            ui_.pointerCancel(integer(1));
        } else if (kind == "window") {
            ui_.setWindowSize(integer(1), integer(2));
        } else if (kind == "nav") {
            int n = integer(1);
            if (n >= 0 && n <= static_cast<int>(eng::Nav::Confirm))
                in.pushNav(static_cast<eng::Nav>(n));
        } else if (kind == "capture") {
            eng::Key slot;
            bool held;
            in.physicalKey(integer(1), true, slot, held);
        } else if (kind == "script") {
#ifdef __EMSCRIPTEN__
            // The page has no script runner (a player's session has no script lines): a
            // recording made by a script replays on the desktop build.
            std::fprintf(stderr, "replay: %s: script lines replay only on the desktop build\n",
                         file_.c_str());
#else
            std::string error;
            auto s = script::parseScript(w.at(1).text, file_, error);
            std::ostringstream out;
            if (!devices_) devices_ = script::engineDevices(engine_);
            if (s) script::play(engine_, *s, *devices_, out, std::cerr);
#endif
        }
    }

private:
    eng::Engine& engine_;
    eng::UiSystem& ui_;
    std::string file_;
    std::unique_ptr<script::Devices> devices_;
};

}  // namespace

int replay(const std::string& path, const std::string& assets) {
    Recording rec;
    std::string error;
    if (!readRecording(path, rec, error)) {
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.c_str());
        return 2;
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
    Replayer player(engine, *engine.system<eng::UiSystem>(), path);
    auto differs = [&](long frame, const std::string& want, const std::string& got) {
        std::fprintf(stderr,
                     "replay: %s: the state differs from the recording at frame %ld (second %ld "
                     "of play): recorded %s, replayed %s\n",
                     path.c_str(), frame, (frame - 1) / 60 + 1, want.c_str(), got.c_str());
        return 1;
    };
    for (long frame = 0; frame < rec.end; ++frame) {
        auto [from, to] = rec.events.equal_range(frame);
        for (auto it = from; it != to; ++it) player.apply(it->second);
        auto dt = rec.dt.find(frame);
        engine.frame(dt == rec.dt.end() ? kFrame : dt->second);
        if (auto h = rec.hashes.find(frame + 1); h != rec.hashes.end()) {
            std::string got = hex(stateHash(engine));
            if (got != h->second) return differs(frame + 1, h->second, got);
        }
    }
    // Inputs after the last frame (a script's closing commands) count for the final state.
    auto [from, to] = rec.events.equal_range(rec.end);
    for (auto it = from; it != to; ++it) player.apply(it->second);
    std::string final = hex(stateHash(engine));
    std::printf("hash %s\n", final.c_str());
    if (final != rec.endHash) return differs(rec.end, rec.endHash, final);
    return 0;
}

}  // namespace app
