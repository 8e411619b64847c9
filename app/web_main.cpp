// The browser build's entry point: the same engine and game as the desktop, driven by the
// page's frame callback (see engine/platform/web/).
#include <cstdio>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_platform.hpp"
#include "game/game_settings.hpp"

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
    if (!engine->validateAssets(errors) || !engine->loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    eng::webMark("scene");
    // The page's sounds are made after its first picture, not before it.
    if (auto* audio = engine->system<eng::AudioSystem>()) audio->makeAhead();
    std::string error;
    auto platform = eng::WebPlatform::open(*engine, error);
    if (!platform) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        return 2;
    }
    eng::webMark("canvas");
    platform.release()->run();
}
