// The browser build's entry point: the same engine and game as the desktop, driven by the
// page's frame callback (see engine/platform/web/).
//
// `index.html?record` records the session from the start, and the page's
// `Module._paperdoor_recording()` ends it and returns its text (docs/scripting.md, "Recording,
// replay and the soak"). The browser build's replays run under Node: web/replay_node.cpp.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/record.hpp"
#include "app/systems.hpp"
#include "app/web_board.hpp"
#include "app/web_watch.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_platform.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "game/game_settings.hpp"

// clang-format off
EM_JS(int, paperdoor_page_asks, (const char* what), {
    return new URLSearchParams(window.location.search).has(UTF8ToString(what)) ? 1 : 0;
});
// clang-format on

namespace {

constexpr const char* kRecording = "/session.rec";  // in the page's memory file system
std::unique_ptr<app::Recorder> g_recorder;
std::unique_ptr<app::WebBoard> g_board;  // the online board, when its switch is on

// The page's failure screen (web/shell.html), in place of a blank canvas; null: its own words
// for a download that did not arrive whole.
void showFailure(const char* why, bool running = false) {
    EM_ASM({ window['paperdoorFailed']($0 ? UTF8ToString($0) : undefined, $1); }, why, running);
}

}  // namespace

// Ends the page's recording (the `end` line is the state now, between two frames) and returns
// its text; the same text on later calls. Empty when the page was not opened with ?record.
extern "C" EMSCRIPTEN_KEEPALIVE const char* paperdoor_recording() {
    static std::string text;
    if (g_recorder) {
        if (g_board) g_board->recorderGone();
        g_recorder.reset();
        text.clear();
        if (std::FILE* f = std::fopen(kRecording, "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
    }
    return text.c_str();
}

int main() {
    eng::webMark("main");
    eng::Log::instance().setEcho(true);
    // A best run from the board watched (app/web_watch.hpp): the player's game does not start.
    if (long session = app::webWatchAsked()) {
        app::webWatch(session, app::WebBoard::address());
        return 0;
    }
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = "/assets";  // packed into the page's data file
    config.prefsStorage = eng::webPrefsStorage("paperdoor.prefs");
    // Everything lives for as long as the page: the frame callback keeps using it after main().
    auto* engine = new eng::Engine(config);
    game::applyGameSettings(*engine);
    engine->services().quitOffered = false;  // a page does not quit: the menu offers no Quit
    g_board = app::WebBoard::open(*engine);
    eng::makeStandardSystems(*engine);
    // No ad network is configured in this build: no stand-in ads on the page; the ad logic runs
    // on and its requests fail as with no network.
    if (auto* local = dynamic_cast<eng::sdk::LocalSdks*>(&engine->sdks()))
        local->setAdsShown(false);
    eng::webMark("systems");
    // Recorded from before the first scene, so a replay starts from the same store.
    if (paperdoor_page_asks("record"))
        g_recorder = std::make_unique<app::Recorder>(*engine, kRecording, config.seed);
    if (g_board) g_board->start(config.seed, g_recorder.get());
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
