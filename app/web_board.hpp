#pragma once
// The page on the online board (docs/board-api.md). With the Options switch on and a board
// address (the build's, PAPERDOOR_BOARD_URL, or `?board=URL` on a page served from this
// machine), the game services are the online ones over the page's fetch, and the session is
// recorded in the page: a whole copy of it so far goes to the upload queue in the page's storage
// at every level cleared by play and when the page is hidden or closed.
#include <cstdint>
#include <memory>
#include <string>

#include "app/board_session.hpp"

namespace eng::board {
class OnlineSdks;
}

namespace app {

class WebBoard {
public:
    /// Plugs the online services into `engine` (before its standard systems) when the board is
    /// on; null otherwise (then turning the switch off still deletes what waits).
    static std::unique_ptr<WebBoard> open(eng::Engine& engine);
    /// The board this page plays on ("" for none).
    static std::string address();
    WebBoard(eng::Engine& engine, const std::string& url);
    WebBoard(const WebBoard&) = delete;

    /// Starts recording (after the standard systems, before the first scene): into `given`
    /// (the page's ?record), else into a recording of its own.
    void start(std::uint32_t seed, Recorder* given);
    /// The recorder given to start() is going.
    void recorderGone();

private:
    void queueNow();

    eng::Engine& engine_;
    eng::board::OnlineSdks* sdks_ = nullptr;
    std::string session_;
    Recorder* recorder_ = nullptr;
    std::unique_ptr<Recorder> own_;
    ClearWatch clears_;
    long queuedFrames_ = 0;  // the frames of the last copy queued
};

}  // namespace app
