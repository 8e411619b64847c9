#include "engine/platform/sdl/window.hpp"

#include <SDL_image.h>

#include "engine/platform/sdl/window_place.hpp"

namespace eng {

namespace {
constexpr long kSoftwarePixels = 2560L * 1440;
}

std::unique_ptr<Window> Window::open(const std::string& title, int w, int h, std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Smaller than this the menus and the hints cannot be read.
    SDL_SetWindowMinimumSize(win, kMinWindowW, kMinWindowH);
    // Up to 1440p the software renderer draws a frame in a few milliseconds, starts without
    // loading a GL driver (about 0.1 s with a software GL under Xvfb) and gives the same pixels
    // as the off-screen screenshots. Bigger desktops use the GPU. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still decide when set.
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(win);
    bool big = SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
               static_cast<long>(mode.w) * mode.h > kSoftwarePixels;
    if (!big) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, 0);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(win, r));
}

Window::Window(SDL_Window* w, SDL_Renderer* r) : window_(w), renderer_(r) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    beginFrame();
}

void Window::beginFrame() {
    // At 24 bits a pixel the window's pixels are XRGB, the pictures ARGB: SDL would convert
    // every pixel of a copy, even where nothing is blended (the hills' solid tiles). The
    // display ignores the spare byte, so the pixels are declared ARGB instead and those copies
    // are plain row copies. A resize makes new pixels; the renderer takes them when it next
    // draws, and this runs before it does.
    if (!software_) return;
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    if (!pixels || pixels->format->format != SDL_PIXELFORMAT_RGB888) return;
    if (SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FreeFormat(pixels->format);
        pixels->format = argb;
    }
}

void Window::present(const SDL_Rect& area) {
    // The software renderer's present copies its whole surface to the screen; the queued
    // drawing is carried out first, then only the part that changed is sent.
    if (software_ && SDL_RenderFlush(renderer_) == 0 &&
        SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0)
        return;
    SDL_RenderPresent(renderer_);
}

Window::~Window() {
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

bool Window::setIcon(const std::string& path) {
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) return false;
    SDL_SetWindowIcon(window_, icon);  // the window manager's _NET_WM_ICON: docks show it
    SDL_FreeSurface(icon);
    return true;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN || key.repeat) return false;
    if (key.keysym.sym == SDLK_F11) return true;
    bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace eng
