/*
 * Carries the window's size, position and fullscreen state between runs through Prefs. Restoring
 * checks the stored size, has placeAmong fit the rectangle to the displays SDL reports now, then
 * applies it, with fullscreen last. Saving writes the same keys, but leaves the four of the
 * windowed place alone while fullscreen.
 */
#include "engine/platform/sdl/window_place.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/platform/sdl/window.hpp"

namespace eng {

namespace {

constexpr int kMaxSize = 16384;

// Shared edges count as inside; a window straddling two displays is inside neither, so placeAmong
// centres it on one.
bool inside(const SDL_Rect& r, const SDL_Rect& d) {
    return r.x >= d.x && r.y >= d.y && r.x + r.w <= d.x + d.w && r.y + r.h <= d.y + d.h;
}

long overlapArea(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect o;
    return SDL_IntersectRect(&a, &b, &o) ? static_cast<long>(o.w) * o.h : 0;
}

std::vector<SDL_Rect> usableDisplays() {
    std::vector<SDL_Rect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d;
        if (SDL_GetDisplayUsableBounds(i, &d) == 0 || SDL_GetDisplayBounds(i, &d) == 0)
            out.push_back(d);
    }
    return out;
}

}  // namespace

SDL_Rect placeAmong(const SDL_Rect& stored, const std::vector<SDL_Rect>& displays) {
    if (displays.empty()) return stored;
    for (const SDL_Rect& d : displays)
        if (inside(stored, d)) return stored;
    // The display it was mostly on, else the main one.
    const SDL_Rect* on = &displays.front();
    // Only a strictly larger overlap wins: ties go to the earlier display, and a rectangle off
    // every display keeps the first.
    long most = 0;
    for (const SDL_Rect& d : displays)
        if (long a = overlapArea(stored, d); a > most) most = a, on = &d;
    SDL_Rect r = stored;
    // Shrunk to the display, keeping the picture's shape, never under the smallest size.
    if (r.w > on->w || r.h > on->h) {
        // The tighter side sets the factor: 2560x1280 on 1280x720 gives min(0.5, 0.5625) = 0.5, so
        // 1280x640, centred 40 below the display's top.
        const double k =
            std::min(static_cast<double>(on->w) / r.w, static_cast<double>(on->h) / r.h);
        // The floor is capped by the display, so a display narrower than kMinWindowW is filled,
        // not exceeded. Where the floor applies, the shape gives way.
        r.w = std::max(std::min(kMinWindowW, on->w), static_cast<int>(r.w * k));
        r.h = std::max(std::min(kMinWindowH, on->h), static_cast<int>(r.h * k));
    }
    r.x = on->x + (on->w - r.w) / 2;
    r.y = on->y + (on->h - r.h) / 2;
    return r;
}

void restoreWindowPlace(Window& window, const Prefs& prefs) {
    SDL_Window* win = window.sdl();
    if (prefs.hasKey("windoww") || prefs.hasKey("windowh")) {
        int w = prefs.getInt("windoww"), h = prefs.getInt("windowh");
        if (w < kMinWindowW || w > kMaxSize || h < kMinWindowH || h > kMaxSize) {
            logError("settings: window size " + std::to_string(w) + "x" + std::to_string(h) +
                     " makes no sense; using the first size");
        } else {
            SDL_Rect stored{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
            if (prefs.hasKey("windowx") && prefs.hasKey("windowy"))
                stored.x = prefs.getInt("windowx"), stored.y = prefs.getInt("windowy");
            else
                stored.x = stored.y = kMaxSize * 4;  // nowhere: centred
            const SDL_Rect r = placeAmong(stored, usableDisplays());
            SDL_SetWindowSize(win, r.w, r.h);
            SDL_SetWindowPosition(win, r.x, r.y);
        }
    }
    // Reached even when no size was stored or it was refused. The call toggles, so a window
    // already fullscreen must be left alone.
    if (prefs.getInt("windowfullscreen") == 1 && !window.fullscreen()) window.toggleFullscreen();
}

void saveWindowPlace(const Window& window, Prefs& prefs) {
    bool full = window.fullscreen();
    // Fullscreen has the screen's size: the window's own place stays what it was before.
    if (!full) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window.sdl(), &x, &y);
        SDL_GetWindowSize(window.sdl(), &w, &h);
        // Writes only what changed. A missing key is written even if getInt's answer for it equals
        // v, because restoring asks hasKey.
        auto put = [&](const char* key, int v) {
            if (!prefs.hasKey(key) || prefs.getInt(key) != v) prefs.setInt(key, v);
        };
        put("windowx", x), put("windowy", y), put("windoww", w), put("windowh", h);
    }
    if (prefs.getInt("windowfullscreen") != (full ? 1 : 0))
        prefs.setInt("windowfullscreen", full ? 1 : 0);
}

}  // namespace eng
