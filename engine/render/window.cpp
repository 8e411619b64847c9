/*
 * Owns an SDL window together with its renderer, reports its size in points and pixels, and
 * switches desktop fullscreen. A Window object exists only when both handles were made.
 */
#include "engine/render/window.hpp"

namespace eng {

std::unique_ptr<Window> Window::open(const std::string& title, int w, int h, std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        // No Window owns the handle yet, so it is released by hand.
        SDL_DestroyWindow(win);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(win, r));
}

Window::~Window() {
    // The renderer draws into the window, so it goes first.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void Window::sizes(int& pointsW, int& pointsH, int& pixelsW, int& pixelsH) const {
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    if (SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH) != 0) {
        pixelsW = pointsW;
        pixelsH = pointsH;
    }
}

bool Window::fullscreen() const {
    // SDL's desktop flag contains the plain fullscreen bit, so either mode counts as fullscreen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    // Auto-repeat is ignored, or holding the key would flip the mode back and forth.
    if (key.type != SDL_KEYDOWN || key.repeat) return false;
    if (key.keysym.sym == SDLK_F11) return true;
    bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace eng
