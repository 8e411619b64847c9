// Fuzz target: any text replayed as a recording, through the same reader and player as
// `--replay`. Whatever the text, the replay ends with 0, 1 or 2; never a crash or an endless run
// (recordings of more than kMaxFrames frames are refused here, to keep each input short).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/record.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/base/log.hpp"

#ifndef PAPERDOOR_ASSETS
#define PAPERDOOR_ASSETS "assets"
#endif

namespace {
constexpr long kMaxFrames = 1200;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::registerEngineClasses();
    game::registerGameClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return -1;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::Log::instance().clear();
    app::ReplayAccount account;
    int status = app::replayText(text, "fuzz.rec", PAPERDOOR_ASSETS, &account, kMaxFrames);
    if (status < 0 || status > 2) std::abort();
    if (account.frames > kMaxFrames) std::abort();
    return 0;
}
