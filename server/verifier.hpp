#pragma once
// Verification of one session: its shape is checked here, then the game's own replay plays it
// (paperdoor-verify) in a process of its own, with a CPU-time and a memory limit, no file
// writes, and no write access outside a scratch folder. A crash or a runaway replay costs that
// one job; the service goes on.
#include <string>

#include "server/store.hpp"
#include "server/upload_check.hpp"

namespace board {

struct VerifierConfig {
    std::string program;  // paperdoor-verify
    std::string assets;   // the game's assets the replay plays with
    std::string scratch;  // a folder of the verifier's own
    int cpuSeconds = 30;
    long memoryBytes = 1536L * 1024 * 1024;
};

/// The build the verifier replays with (asks the program: `paperdoor-verify --build ASSETS`).
BuildInfo probeBuild(const VerifierConfig& config, std::string& error);

/// The kernel's Landlock version, 0 without it (then a replay cannot write to files, by its
/// file-size limit, but is not kept from removing or renaming them).
int landlockVersion();

/// Verifies one session's recording.
Verdict verify(const VerifierConfig& config, const BuildInfo& build, const Job& job);

}  // namespace board
