/*
 * Turns the command line into an exit code. A bad option gives 2 with one line on standard error;
 * help, version and new game are answered here, in that order of precedence, without starting the
 * game, and the rest goes to app::run.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/runner.hpp"
#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"

namespace {

std::string prefsPath(const app::Options& o) {
    return o.prefsGiven ? o.prefs : eng::Prefs::defaultPath();
}

// The menu's New game without starting one: only the level reached goes.
int newGame(const app::Options& o) {
    auto& log = eng::Log::instance();
    log.setEcho(true);
    // The store's failures are read from the log: an error line added after this count makes the
    // exit code 1, while lines logged earlier are ignored.
    std::size_t before = log.lines().size();
    std::string path = prefsPath(o);
    eng::Prefs store(path);
    store.deleteKey("levels");
    for (std::size_t i = before; i < log.lines().size(); ++i)
        if (log.lines()[i].level == eng::LogLevel::Error) return 1;
    std::printf(
        "paperdoor: new game: the next Play starts at level 1 (sound, music and skin kept in %s)\n",
        path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "paperdoor: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::helpText(prefsPath(*options)).c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(app::versionText().c_str(), stdout);
        return 0;
    }
    if (options->newGame) return newGame(*options);
    return app::run(*options);
}
