#pragma once
// The runner's commands for the local SDK stand-ins: `expect banner`, `expect score`,
// `ads mode`, `ads end` (docs/scripting.md).
#include <string>

#include "app/script_parse.hpp"
#include "app/script_run.hpp"

namespace eng {
class Engine;
}

namespace app::script {

struct ServiceAnswer {
    int status = Held;
    std::string expected, got;  // Failed: what was expected and what was found; CannotRun: got
};

/// Runs one of those commands on the running game.
ServiceAnswer runServiceCommand(eng::Engine& engine, const Command& c);

}  // namespace app::script
