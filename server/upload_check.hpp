#pragma once
// The first look at an uploaded session, before anything replays it: a recording is untrusted
// text. Only what the game's recorder writes for a player's session passes: the header lines
// (version, assets, seed, the stored preferences the session started from), input events in
// frame order, state hashes and the end line. Script lines (a script's `call`, `place`, `load`,
// `pref`, `screenshot`) and anything else are refused, as is a session longer than the cap.
#include <string>
#include <string_view>

namespace board {

struct BuildInfo {
    std::string version;  // the game's version the verifier replays with
    std::string assets;   // the digest of its assets
};

struct Limits {
    static constexpr std::size_t kMaxUploadBytes = 4 * 1024 * 1024;
    static constexpr long kMaxFrames = 4L * 60 * 60 * 60;  // four hours of play
    static constexpr std::size_t kMaxLineBytes = 512;
    static constexpr int kMaxPrefs = 256;
};

struct UploadCheck {
    bool ok = false;
    std::string reason;   // a word: "too-large", "not-a-recording", "bad-line", ...
    std::string message;  // for the player: what was wrong, with the line
    long frames = 0;      // the end line's frame count when ok
};

/// Checks an upload's shape against the game build the server verifies with.
UploadCheck checkUpload(std::string_view text, const BuildInfo& build);

}  // namespace board
