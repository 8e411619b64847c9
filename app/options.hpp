#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Sides of the headless screen (--window), pixels.
constexpr int kMinWindowSide = 16, kMaxWindowSide = 8192;

struct Options {
    bool headless = false;
    int frames = -1;  // -1: run until quit
    std::string script;
    std::string prefs;  // empty: default location (headless scripts: a throw-away store)
    bool prefsGiven = false;
    std::uint32_t seed = 12345;
    std::string assets;
    std::string screenshot;
    int windowW = 1280, windowH = 720;  // the headless screen, window pixels
    std::string renderAudio;            // a folder: write every clip there as WAV and stop
    std::string mixOut;                 // --mix-out WAV: the script's mix as the device gets it
    bool verbose = false;               // information lines echoed on standard error too
    bool testAds = false;               // --ads test: the visible stand-in ads in a window
    std::string board;                  // --board URL: the online leaderboard, on for this run
    std::string watch;                  // --watch FILE: a recording played for watching
    int fromLevel = 0;                  // --from-level L: watched from level L's start (0: all)
    bool help = false;
    bool version = false;
    bool newGame = false;  // clear the stored level, say so, exit
    // Reliability tools (app/record.hpp, app/soak.hpp).
    std::string record;       // --record FILE
    std::string replay;       // --replay FILE
    std::string account;      // --account FILE: what the replay produced (levels started, cleared)
    double soakSeconds = -1;  // --soak SECONDS (simulated), -1: no soak
};

/// Parses the command line; on a bad flag or value returns nothing and sets `error`. A value
/// may follow its option as the next word or after `=` (`--seed=7`, `--window=800x600`); `--`
/// ends the options (the game takes no other arguments).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();
/// `--help`: the usage and where this user's progress and settings are kept.
std::string helpText(const std::string& prefsPath);
/// `--version`: one line.
std::string versionText();

}  // namespace app
