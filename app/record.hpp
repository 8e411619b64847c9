#pragma once
// Session recording and replay: `--record FILE` keeps every input fed to the game (keys, axis and
// button sources, pointers, the window size, and the script commands that change the game
// directly) with the frame it came before, the seed, the starting store, the real seconds of any
// frame that was not 1/60 s, and a state hash every 60 frames; `--replay FILE` plays it headless,
// checks each hash and prints the final one. The format is in docs/scripting.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/script_parse.hpp"
#include "engine/engine.hpp"

namespace app {

constexpr const char* kRecordingHeader = "paperdoor-record 1";  // a recording's first line
constexpr float kRecordingFrame = 1.0f / 60.0f;  // a frame's real time when no `dt` line says

/// A state hash as recordings write it: 16 lowercase hex digits.
std::string hashText(std::uint64_t v);

/// A hash of what a session changes: scene, level, time scale, the character's pose and every
/// preference. Positions count to 1/1000 of a unit.
std::uint64_t stateHash(eng::Engine& engine);

/// A digest of every file under the assets folder `dir` (names and contents, in name order), 16
/// hex digits: two builds with the same digest play from the same data. "" when unreadable.
std::string assetsDigest(const std::string& dir);
/// The game's version, as `--version` prints it after the name.
const char* gameVersion();

/// What a replay produced, in the order it happened: each level started (as the level start
/// reports it to the leaderboard), each level cleared by play with the frames the run timer
/// counted for it, each level skipped. `frame` is the replayed frame it happened in.
struct ReplayAccount {
    struct Item {
        enum Kind { Start, Clear, Skip } kind;
        int level;
        long frames;  // Clear: the level's time in frames; otherwise 0
        long frame;
        /// Clear: the same frames counted by their length, in 60ths of a second (each frame's
        /// real seconds as the engine takes them, at most its longest frame): `frames` for a
        /// session of 1/60 s frames; a session of longer frames gains nothing by them.
        long time = 0;
    };
    std::vector<Item> items;
    long frames = 0;  // frames replayed
    /// The level the run timer was timing when the replay ended, and its time so far (60ths).
    int openLevel = 0;
    long openTime = 0;
    /// One line per item (`start L F`, `clear L N F T`, `skip L F`), then `open L T` when a
    /// level was being timed, then `frames F`.
    std::string text() const;
};

/// Writes the recording of the running engine's session to `path` until destroyed.
class Recorder : public eng::FrameObserver {
public:
    static constexpr int kHashEvery = 60;  // frames

    Recorder(eng::Engine& engine, const std::string& path, std::uint32_t seed);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;

    bool ok() const { return static_cast<bool>(out_); }
    /// The recording so far as a whole one: what is written, and an `end` line for the frames
    /// played until now with the state hash now (call it between frames).
    std::string snapshot();
    /// Runs after every recorded frame (the board's uploads watch the level clears).
    std::function<void()> afterFrame;
    long frames() const { return frames_; }
    const std::string& path() const { return path_; }
    /// A script line that changes the game without an input (call, place, pref, load).
    void scriptLine(const std::string& line);

    void frameStarting(float realSeconds) override;
    void frameEnded() override;

private:
    void input(const eng::InputEvent& e);

    eng::Engine& engine_;
    // The file through C's stdio: the page links no iostreams, and records too.
    class Out {
    public:
        explicit Out(const std::string& path) : f_(std::fopen(path.c_str(), "w")) {}
        ~Out() {
            if (f_) std::fclose(f_);
        }
        Out(const Out&) = delete;
        Out& operator=(const Out&) = delete;
        explicit operator bool() const { return f_ && !std::ferror(f_); }
        void flush() {
            if (f_) std::fflush(f_);
        }
        Out& operator<<(std::string_view s) {
            if (f_) std::fwrite(s.data(), 1, s.size(), f_);
            return *this;
        }
        Out& operator<<(const char* s) { return *this << std::string_view(s); }
        template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
        Out& operator<<(T v) {  // bools as 1 and 0
            if (f_) std::fprintf(f_, "%lld", static_cast<long long>(v));
            return *this;
        }

    private:
        std::FILE* f_;
    };
    std::string path_;
    Out out_;
    long frames_ = 0;
};

/// The biggest recording a replay reads; a recording runs at most script::kMaxFramesInAll
/// frames.
constexpr std::size_t kMaxRecordingBytes = std::size_t{16} << 20;

/// Replays the recording at `path` headless (assets from `assets`); prints `hash HEX` at the
/// end. 0: every hash matched; 1: a divergence (the first differing second is named); 2: the
/// file cannot be read, or was made with another version or other assets. With `account`, what
/// the replay produced is kept there (also when it diverges).
int replay(const std::string& path, const std::string& assets, ReplayAccount* account = nullptr);
/// `replay` of a recording's text (`path` names it in messages); one of more than `maxFrames`
/// frames is refused (2) before anything plays.
int replayText(std::string_view text, const std::string& path, const std::string& assets,
               ReplayAccount* account = nullptr, long maxFrames = script::kMaxFramesInAll);

/// A recording played frame by frame for watching (the board's best runs): the game as the
/// recording left it, from its start state in memory (no store, progress or board of the
/// player's is read or written), every recorded input fed before its frame.
class Playback {
public:
    /// Reads and checks `text` as a replay does; ok() false with `error()` when it cannot play.
    Playback(std::string_view text, const std::string& assets);
    ~Playback();
    Playback(const Playback&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    eng::Engine& engine();
    /// Feeds the next frame's inputs and plays it; false once the recording is over.
    bool step();
    /// Plays on to the start of `level` (its first in the recording); false when the recording
    /// ends first.
    bool skipTo(int level);
    long frame() const { return frame_; }
    long frames() const;

    struct State;

private:
    std::unique_ptr<State> s_;
    std::string error_;
    long frame_ = 0;
};

}  // namespace app
