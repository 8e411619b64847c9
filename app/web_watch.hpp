#pragma once
// A best run from the board watched in the page: the board screen's Watch opens the page again
// as `?watch=SESSION&level=L`; that page fetches the session's recording from the board and
// plays it from the level's start (app/watch_overlay.hpp), never with the player's store, saved
// game or upload queue: the game played back keeps everything in memory. Close or the back
// gesture returns to the game.
#include <string>

namespace app {

/// The session the page was opened to watch; 0 for a page that plays.
long webWatchAsked();
/// Starts watching that session (from main(), which returns after it).
void webWatch(long session, const std::string& board);
/// Opens the page for watching `session` from the start of `level`.
void webOpenWatch(long session, int level);

}  // namespace app
