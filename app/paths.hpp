#pragma once
#include <string>

namespace app {

/// The folder holding the running program, or empty when the system cannot say.
std::string executableDir();

/// The game's data folder (scenes/, resources/, fonts/), found from where the program is, never
/// from the working directory: the installed data folder beside the program's own, else the
/// build tree's copy. Empty, with the places tried in `tried`, when there is none.
std::string findAssets(std::string& tried);

}  // namespace app
