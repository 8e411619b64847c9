#pragma once
#include <iosfwd>

#include "app/script_devices.hpp"
#include "app/script_parse.hpp"

namespace eng {
class Engine;
}

namespace app::script {

/// Exit statuses of a script run.
enum Status { Held = 0, Failed = 1, CannotRun = 2 };

/// Plays a parsed (and checked) script on a running engine, one frame = 1/60 s. `print` output
/// goes to `out`; a failed expectation or a command that cannot run goes to `err` as
/// `FILE:LINE: ...`. The log cursor starts at the log's first line.
int play(eng::Engine& engine, const Script& script, Devices& devices, std::ostream& out,
         std::ostream& err);

/// Reads, parses, checks and plays the script file `path` (statuses as above).
int playFile(eng::Engine& engine, const std::string& path, Devices& devices, std::ostream& out,
             std::ostream& err);

}  // namespace app::script
