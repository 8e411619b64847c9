#pragma once
#include <memory>
#include <string>

namespace eng {

class AudioBackend;

/// What one platform gives the game: frames shown, the player's input, the pace of frames, a
/// sound device and links opened. One backend per platform lives in engine/platform/: sdl/ (the
/// desktop window), headless/ (the script runner and benchmarks) and web/ (the browser page, over
/// sdl/). Each drives its frames through `frameStep` (engine.hpp).
class Platform {
public:
    enum class Events { Run, Skip, Quit };

    virtual ~Platform() = default;
    /// Feeds what happened since the last frame into the engine's input. Skip: no frame now
    /// (the window is minimised); Quit: the player closed the game.
    virtual Events pollEvents() = 0;
    /// Real seconds this frame stands for.
    virtual float frameSeconds() = 0;
    /// Shows the frame just drawn.
    virtual void present() = 0;
    /// The sound device; null with `error` set when there is none.
    virtual std::unique_ptr<AudioBackend> openAudioDevice(std::string& error) = 0;
    /// Opens an http(s) link in the system browser; false when refused or impossible.
    virtual bool openLink(const std::string& url) = 0;
};

}  // namespace eng
