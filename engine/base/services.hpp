#pragma once
#include <functional>
#include <string>

namespace eng {

/// What the running platform offers the game beyond the frame loop. The desktop app and the
/// headless runner fill these in; tests may replace them.
struct Services {
    /// Asks the program to end after the current frame.
    std::function<void()> quit;
    /// Whether the player is offered a way to quit: a desktop program is, a browser page (which
    /// cannot close itself) is not.
    bool quitOffered = true;
    /// Opens a link in the system browser; returns false when refused or impossible.
    std::function<bool(const std::string& url)> openLink;
    /// The online leaderboard's switch changed (off: the uploads stop and the waiting ones go).
    std::function<void(bool on)> onlineBoard;
    /// Asks the online board to delete the player's entries and recordings; `done` later, on
    /// the main thread, with whether it did. Empty when the board is not on.
    std::function<void(std::function<void(bool done)> done)> forgetBoard;
    /// The page can go full screen on a tap on Play (the browser build): the options offer a
    /// switch for it.
    bool fullScreenSwitch = false;
};

}  // namespace eng
