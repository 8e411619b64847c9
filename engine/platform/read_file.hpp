#pragma once
#include <string>

namespace eng {

/// The whole of the file at `path` into `out`; false when it cannot be opened or read through
/// (`out` then holds what was read). Plain C stdio: the engine has no other use for streams, and
/// they weigh a lot in the page.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace eng
