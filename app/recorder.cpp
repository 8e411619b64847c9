// Recording: what the page links too (the replay, in record.cpp, is the desktop's and the
// test replayer's), so it keeps to C's stdio and the engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_lookup.hpp"
#include "app/record.hpp"
#include "engine/base/file_read.hpp"
#include "engine/reflect/reflect.hpp"

#ifndef PAPERDOOR_VERSION
#define PAPERDOOR_VERSION "0"
#endif

namespace app {

namespace {

constexpr float kFrame = kRecordingFrame;
constexpr const char* kHeader = kRecordingHeader;

// FNV-1a folds in one byte at a time, so the result depends on the order of the calls. text() puts
// the length first, which keeps "ab" then "c" distinct from "a" then "bc".
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    void bytes(const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ull;
        }
    }
    void num(long long v) { bytes(&v, sizeof v); }
    // Rounds to whole thousandths before hashing: 1.2344 goes in as 1234, so tiny float
    // differences disappear unless they straddle a rounding border.
    void real(float v) { num(std::llround(static_cast<double>(v) * 1000.0)); }
    void text(const std::string& s) {
        num(static_cast<long long>(s.size()));
        bytes(s.data(), s.size());
    }
};

std::string hex(std::uint64_t v) {
    return hashText(v);
}

// The %a form writes the float's exact binary value, for example 0x1p-1 for 0.5, so reading it
// back gives the same float; a short decimal could lose bits and make a replay drift.
std::string hexFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}

}  // namespace

std::string hashText(std::uint64_t v) {
    char buf[17];
    // Sixteen digits and the closing null fill the buffer. Zeros pad on the left, so 255 becomes
    // 00000000000000ff and the text always has the length that the reader demands.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

const char* gameVersion() {
    return PAPERDOOR_VERSION;
}

std::string assetsDigest(const std::string& dir) {
    // A packed copy of the assets (the browser's: the JSON without layout, the font as
    // outlines) names beside itself the digest of the folder it was packed from
    // (web/assets_digest.py), so that its sessions replay with that folder.
    if (std::FILE* f = std::fopen((dir + ".digest").c_str(), "r")) {
        char packed[17] = {};
        bool read = std::fscanf(f, "%16s", packed) == 1 && std::strlen(packed) == 16;
        std::fclose(f);
        if (read) return packed;
    }
#ifdef __EMSCRIPTEN__
    return "";  // the browser's assets are always a packed copy: without its digest, unchecked
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(fs::relative(it->path(), dir, ec).generic_string());
    // An error in opening or advancing the walk ends the loop with ec set, so a partial listing
    // gives no digest.
    if (ec || names.empty()) return "";
    // Directory order is unspecified and the hash depends on order, so the names are sorted first.
    std::sort(names.begin(), names.end());
    Hasher h;
    std::vector<char> buf(1 << 16);
    for (const std::string& name : names) {
        h.text(name);
        std::FILE* in = std::fopen((fs::path(dir) / name).c_str(), "rb");
        if (!in) return "";
        long long size = 0;
        // Reading goes in 64 KiB pieces; since the hash works byte by byte, the piece size has no
        // effect on the digest.
        for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;) {
            h.bytes(buf.data(), n);
            size += static_cast<long long>(n);
        }
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) return "";
        h.num(size);
    }
    return hex(h.h);
#endif
}

// Recordings store these hashes, so adding, dropping or reordering a value here makes existing
// recordings diverge. The preferences go in the order in which values() yields them.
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

// The start lines are written before the tap is set, so no event can precede them. The preferences
// are those of this moment: build the recorder before the session changes any.
Recorder::Recorder(eng::Engine& engine, const std::string& path, std::uint32_t seed)
    : engine_(engine), path_(path), out_(path) {
    out_ << kHeader << "\nversion " << gameVersion() << "\nassets "
         << assetsDigest(engine.config().assets) << "\nseed " << seed << "\n";
    for (const auto& [key, value] : engine.prefs().values())
        out_ << "pref " << eng::quoteText(key) << " " << value << "\n";
    engine_.input().tap = [this](const eng::InputEvent& e) { input(e); };
    engine_.setFrameObserver(this);
}

// Detaches from the engine first, because the tap holds `this`, then writes the closing line while
// out_ is still open. The engine must therefore outlive the recorder.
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
    // The stamp is the count of finished frames: input arriving after five frames is marked 5 and
    // belongs before the sixth.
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
        // The height travels in the float y; the reader accepts only whole numbers here, hence the
        // cast.
        case K::WindowSize: out_ << "window " << e.code << " " << static_cast<int>(e.y); break;
        case K::Nav: out_ << "nav " << e.code; break;
        case K::Captured: out_ << "capture " << e.code; break;
    }
    out_ << "\n";
}

void Recorder::frameStarting(float realSeconds) {
    // The comparison is exact on purpose: a replay takes a frame without a dt line as
    // kRecordingFrame, so even the smallest difference has to be written.
    if (realSeconds != kFrame) out_ << frames_ << " dt " << hexFloat(realSeconds) << "\n";
}

void Recorder::frameEnded() {
    // Counting comes before hashing, so `hash 60` describes the state after the frame whose inputs
    // were stamped 59. The callback runs last and sees the finished count.
    ++frames_;
    if (frames_ % kHashEvery == 0)
        out_ << "hash " << frames_ << " " << hex(stateHash(engine_)) << "\n";
    if (afterFrame) afterFrame();
}

// Flushes so that the file read back includes buffered lines. The end line goes only into the
// returned text, so recording can continue; a file that can't be read, or is over the size limit,
// gives an empty string.
std::string Recorder::snapshot() {
    out_.flush();
    std::string text, why;
    if (!eng::readWholeFile(path_, kMaxRecordingBytes, text, why)) return {};
    return text + "end " + std::to_string(frames_) + " " + hex(stateHash(engine_)) + "\n";
}

}  // namespace app
