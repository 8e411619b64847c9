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
    /// The page can go full screen on a tap on Play (the browser build): the options offer a
    /// switch for it.
    bool fullScreenSwitch = false;
};

}  // namespace eng
