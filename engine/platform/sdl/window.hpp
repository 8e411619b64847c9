#pragma once
#include <SDL.h>

#include <memory>
#include <string>

namespace eng {

/// The game's desktop window with its SDL renderer: resizable, high-DPI aware, with a
/// fullscreen toggle. Software rendering up to 1440p desktops, the GPU beyond.
class Window {
public:
    /// Opens a window of w × h points; none with `error` set when SDL cannot.
    static std::unique_ptr<Window> open(const std::string& title, int w, int h, std::string& error);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* sdl() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    std::uint32_t id() const { return SDL_GetWindowID(window_); }
    /// Size in points (mouse coordinates) and the drawing area in pixels.
    void sizes(int& pointsW, int& pointsH, int& pixelsW, int& pixelsH) const;
    /// Between a borderless fullscreen on the desktop's resolution and the window as it was.
    void toggleFullscreen();
    /// Gives the window its icon from an image file (the game's SVG); false when it cannot be read.
    bool setIcon(const std::string& path);
    bool fullscreen() const;
    /// Before each frame is drawn (and after the events, a resize among them).
    void beginFrame();
    void present() { SDL_RenderPresent(renderer_); }
    /// Shows only `area` (pixels) of the frame just drawn where the renderer draws into the
    /// window's own pixels (software); the whole frame otherwise.
    void present(const SDL_Rect& area);

private:
    Window(SDL_Window* w, SDL_Renderer* r);
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool software_ = false;
};

/// True for the keys that toggle fullscreen: F11, and Enter with Alt held.
bool isFullscreenToggle(const SDL_KeyboardEvent& key);

}  // namespace eng
