// The browser build's replayer, run by Node rather than a page: the same compiler, C and C++
// libraries and flags as the page, so a recording made on the desktop replays here as the page
// would play it (tests/web/play.mjs checks it). Not shipped.
//   node --no-experimental-fetch replay.js REC ASSETS_DIR
#include <cstdio>

#include "app/record.hpp"
#include "engine/base/log.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: replay.js REC ASSETS_DIR\n");
        return 2;
    }
    eng::Log::instance().setEcho(true);
    return app::replay(argv[1], argv[2]);
}
