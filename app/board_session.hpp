#pragma once
// The game on the online board: while it is on, the session is recorded (the game's own
// recording, app/record.hpp) and a whole copy of it so far goes to the upload queue at every
// level cleared by play and when the game closes.
#include <memory>
#include <string>

#include "app/options.hpp"
#include "app/record.hpp"

namespace eng {
class Engine;
struct EngineConfig;
}  // namespace eng

namespace eng::board {
class OnlineSdks;
}

namespace app {

/// What the Options switch "Online leaderboard" keeps in the store (1: on).
constexpr const char* kBoardSwitchKey = "online_board";

/// The board's address for this run: `--board URL`, else the build's (PAPERDOOR_BOARD_URL) when
/// the player has the Options switch on; empty for none.
std::string boardAddress(const Options& o, eng::Engine& engine);

/// For a run without the board: the Options switch turned off still deletes the upload queue.
void dropBoardQueueWhenOff(eng::Engine& engine);

/// Tells, after each recorded frame, whether a level was just cleared by play (not skipped): the
/// moments a copy of the session goes to the upload queue.
class ClearWatch {
public:
    bool cleared();

private:
    int level_ = 0;
};

class BoardSession {
public:
    /// Plugs the online game services into `engine` (before its standard systems are made).
    /// With `window`, a run the board screen offers to watch opens in a window of its own.
    BoardSession(eng::Engine& engine, const std::string& url, bool window);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;

    bool ok() const { return sdks_ != nullptr; }
    /// Starts recording (after the standard systems, before the first scene): into `given`
    /// (--record), else into a recording of its own in the board folder.
    void start(std::uint32_t seed, Recorder* given);

private:
    void afterFrame();

    eng::Engine& engine_;
    eng::board::OnlineSdks* sdks_ = nullptr;
    std::string folder_, session_;
    Recorder* recorder_ = nullptr;
    std::unique_ptr<Recorder> own_;
    ClearWatch clears_;
};

}  // namespace app
