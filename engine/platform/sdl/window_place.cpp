#include "engine/platform/sdl/window_place.hpp"

#include <SDL.h>

#include <string>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/platform/sdl/window.hpp"

namespace eng {

namespace {

constexpr int kMinSize = 320, kMaxSize = 16384;

bool onSomeDisplay(int x, int y, int w, int h) {
    SDL_Rect want{x, y, w, h};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d, overlap;
        // At least a grip's worth of the window must be on a screen.
        if (SDL_GetDisplayBounds(i, &d) == 0 && SDL_IntersectRect(&want, &d, &overlap) &&
            overlap.w >= 64 && overlap.h >= 32)
            return true;
    }
    return false;
}

}  // namespace

void restoreWindowPlace(Window& window, const Prefs& prefs) {
    SDL_Window* win = window.sdl();
    if (prefs.hasKey("windoww") || prefs.hasKey("windowh")) {
        int w = prefs.getInt("windoww"), h = prefs.getInt("windowh");
        if (w < kMinSize || w > kMaxSize || h < kMinSize || h > kMaxSize) {
            logError("settings: window size " + std::to_string(w) + "x" + std::to_string(h) +
                     " makes no sense; using the first size");
        } else {
            SDL_SetWindowSize(win, w, h);
            if (prefs.hasKey("windowx") && prefs.hasKey("windowy")) {
                int x = prefs.getInt("windowx"), y = prefs.getInt("windowy");
                // A screen that is gone since: stay centred on the one there is.
                if (onSomeDisplay(x, y, w, h))
                    SDL_SetWindowPosition(win, x, y);
                else
                    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            } else {
                SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    }
    if (prefs.getInt("windowfullscreen") == 1 && !window.fullscreen()) window.toggleFullscreen();
}

void saveWindowPlace(const Window& window, Prefs& prefs) {
    bool full = window.fullscreen();
    // Fullscreen has the screen's size: the window's own place stays what it was before.
    if (!full) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window.sdl(), &x, &y);
        SDL_GetWindowSize(window.sdl(), &w, &h);
        auto put = [&](const char* key, int v) {
            if (!prefs.hasKey(key) || prefs.getInt(key) != v) prefs.setInt(key, v);
        };
        put("windowx", x), put("windowy", y), put("windoww", w), put("windowh", h);
    }
    if (prefs.getInt("windowfullscreen") != (full ? 1 : 0))
        prefs.setInt("windowfullscreen", full ? 1 : 0);
}

}  // namespace eng
