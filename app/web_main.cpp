// The browser build's entry point: the same engine and game as the desktop, driven by the
// page's frame callback (see engine/platform/web/).
#include <emscripten.h>

#include <cstdio>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_platform.hpp"
#include "game/game_settings.hpp"

namespace {

// The page's failure screen (web/shell.html), in place of a blank canvas; null: its own words
// for a download that did not arrive whole.
void showFailure(const char* why, bool running = false) {
    EM_ASM({ window['paperdoorFailed']($0 ? UTF8ToString($0) : undefined, $1); }, why, running);
}

}  // namespace

int main() {
    eng::webMark("main");
    eng::Log::instance().setEcho(true);
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = "/assets";  // packed into the page's data file
    config.prefsStorage = eng::webPrefsStorage("paperdoor.prefs");
    // Everything lives for as long as the page: the frame callback keeps using it after main().
    auto* engine = new eng::Engine(config);
    game::applyGameSettings(*engine);
    engine->services().quitOffered = false;  // a page does not quit: the menu offers no Quit
    eng::makeStandardSystems(*engine);
    eng::webMark("systems");
    std::vector<std::string> errors;
    // Every scene and template is checked after the menu's first picture, not before it (a
    // tenth of a second here): the menu's own scene is checked as it loads.
    if (!engine->loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        showFailure(nullptr);  // the packed files are what the build made: these came short
        return 2;
    }
    eng::webMark("scene");
    // The page's sounds are made after its first picture, not before it.
    if (auto* audio = engine->system<eng::AudioSystem>()) audio->makeAhead();
    std::string error;
    auto platform = eng::WebPlatform::open(*engine, error);
    if (!platform) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        showFailure(
            "paperdoor could not start in this browser: it found no way to draw on the page.");
        return 2;
    }
    eng::webMark("canvas");
    platform->afterFirstFrames([engine] {
        std::vector<std::string> problems;
        if (engine->validateAssets(problems)) return;
        for (auto& e : problems) std::fprintf(stderr, "%s\n", e.c_str());
        showFailure(nullptr, true);
    });
    platform.release()->run();
}
