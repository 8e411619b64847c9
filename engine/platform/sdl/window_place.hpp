#pragma once

namespace eng {

class Prefs;
class Window;

/// The window's place between runs, in the preference store: "windowx", "windowy", "windoww",
/// "windowh" (points, the windowed size even when it closed fullscreen) and
/// "windowfullscreen" (1 = fullscreen).
/// Puts the window where it was; a place off every display, or values that make no sense, leave
/// it centred at its first size (with one error line for nonsense).
void restoreWindowPlace(Window& window, const Prefs& prefs);
/// Stores the place once, as the window closes.
void saveWindowPlace(const Window& window, Prefs& prefs);

}  // namespace eng
