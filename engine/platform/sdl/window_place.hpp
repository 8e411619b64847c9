#pragma once
#include <SDL.h>

#include <vector>

namespace eng {

class Prefs;
class Window;

/// The window's place between runs, in the preference store: "windowx", "windowy", "windoww",
/// "windowh" (points, the windowed size even when it closed fullscreen) and
/// "windowfullscreen" (1 = fullscreen).
/// Puts the window where it was when it fits there, whole, on a display there is now; else
/// centres it (on the display it was mostly on, or the first), shrunk to fit that display when
/// it must. Values that make no sense leave it centred at its first size (one error line).
void restoreWindowPlace(Window& window, const Prefs& prefs);

/// The smallest window the game can be read in, points (also the smallest size restored).
constexpr int kMinWindowW = 640, kMinWindowH = 360;

/// Where a window stored at `stored` goes among the displays' usable areas `displays` (the
/// first is the main one): `stored` itself where it fits wholly in one, else centred as above.
SDL_Rect placeAmong(const SDL_Rect& stored, const std::vector<SDL_Rect>& displays);
/// Stores the place once, as the window closes.
void saveWindowPlace(const Window& window, Prefs& prefs);

}  // namespace eng
