// The browser build's entry point: the same engine and game as the desktop, driven by the
// page's frame callback (see engine/platform/web/).
//
// Two page addresses serve recordings (docs/scripting.md, "Recording, replay and the soak"):
// `index.html?record` records the session from the start, and the page's
// `Module._paperdoor_recording()` ends it and returns its text; `index.html?replay` starts no
// game, and `Module._paperdoor_replay()` replays the text in `Module.paperdoorReplayText`
// headless, as `paperdoor --replay` does (without script lines), returning its exit status.
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/record.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/platform/web/web_platform.hpp"
#include "game/game_settings.hpp"

// clang-format off
EM_JS(int, paperdoor_page_asks, (const char* what), {
    return new URLSearchParams(location.search).has(UTF8ToString(what)) ? 1 : 0;
});
EM_JS(int, paperdoor_replay_length, (), {
    var t = Module.paperdoorReplayText;
    return typeof t === "string" ? lengthBytesUTF8(t) : -1;
});
EM_JS(void, paperdoor_replay_copy, (char* out, int size), {
    stringToUTF8(Module.paperdoorReplayText, out, size);
});
// clang-format on

namespace {

constexpr const char* kRecording = "/session.rec";  // in the page's memory file system
constexpr const char* kReplaying = "/replay.rec";
std::unique_ptr<app::Recorder> g_recorder;
bool g_replayPage = false;

}  // namespace

// Ends the page's recording (the `end` line is the state now, between two frames) and returns
// its text; the same text on later calls. Empty when the page was not opened with ?record.
extern "C" EMSCRIPTEN_KEEPALIVE const char* paperdoor_recording() {
    static std::string text;
    if (g_recorder) {
        g_recorder.reset();
        std::ifstream in(kRecording);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text.c_str();
}

// Replays Module.paperdoorReplayText: 0 when every hash matched, 1 at a divergence, 2 when it
// cannot be read or the page is not a ?replay page (a running game and a replay would share
// the game's one manager). What the replay prints goes to the console.
extern "C" EMSCRIPTEN_KEEPALIVE int paperdoor_replay() {
    int n = paperdoor_replay_length();
    if (!g_replayPage || n < 0) {
        std::fprintf(stderr,
                     "replay: open the page as index.html?replay and set "
                     "Module.paperdoorReplayText\n");
        return 2;
    }
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    paperdoor_replay_copy(text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    std::ofstream(kReplaying, std::ios::trunc) << text;
    int status = app::replay(kReplaying, "/assets");
    std::fflush(stdout);
    return status;
}

int main() {
    eng::webMark("main");
    eng::Log::instance().setEcho(true);
    if (paperdoor_page_asks("replay")) {
        g_replayPage = true;  // app::replay() sets up its own engine each time
        eng::webMark("replay");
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
    eng::makeStandardSystems(*engine);
    eng::webMark("systems");
    // Recorded from before the first scene, so a replay starts from the same store.
    if (paperdoor_page_asks("record"))
        g_recorder = std::make_unique<app::Recorder>(*engine, kRecording, config.seed);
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
