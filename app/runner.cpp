#include "app/runner.hpp"

#include <cstdio>
#include <fstream>
#include <optional>

#include "app/paths.hpp"
#include "app/record.hpp"
#include "app/soak.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game_settings.hpp"

namespace app {

int run(const Options& o) {
    eng::Log::instance().setEcho(true);
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = o.assets;
    if (config.assets.empty()) {
        std::string tried;
        config.assets = findAssets(tried);
        if (config.assets.empty()) {
            std::fprintf(stderr, "paperdoor: no game data found (looked in %s); try --assets DIR\n",
                         tried.c_str());
            return 2;
        }
    }
    if (!o.replay.empty()) {
        if (o.account.empty()) return replay(o.replay, config.assets);
        ReplayAccount account;
        int status = replay(o.replay, config.assets, &account);
        std::ofstream out(o.account, std::ios::trunc);
        out << account.text();
        if (!out.flush()) {
            std::fprintf(stderr, "paperdoor: cannot write the account %s\n", o.account.c_str());
            return 2;
        }
        return status;
    }
    config.seed = o.seed;
    if (o.prefsGiven)
        config.prefsPath = o.prefs;
    else if (o.script.empty() && o.soakSeconds < 0)
        config.prefsPath = eng::Prefs::defaultPath();
    eng::Engine engine(config);
    game::applyGameSettings(engine);

    // Every run starts silent; the window opens the sound device after its first picture.
    eng::makeStandardSystems(engine);
    if (!o.renderAudio.empty())
        return renderAudio(*engine.system<eng::AudioSystem>(), o.renderAudio);
    // Recorded from before the first scene, so a replay starts from the same store.
    std::optional<Recorder> recorder;
    if (!o.record.empty() && !recorder.emplace(engine, o.record, o.seed).ok()) {
        std::fprintf(stderr, "paperdoor: cannot write the recording %s\n", o.record.c_str());
        return 2;
    }
    std::vector<std::string> errors;
    if (!engine.validateAssets(errors) || !engine.loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    const bool window = !o.headless && o.script.empty() && o.soakSeconds <= 0;
    if (o.soakSeconds > 0) return soak(engine, o.soakSeconds, o.seed);
    if (!o.script.empty()) return runScript(engine, o, recorder ? &*recorder : nullptr);
    if (window) return runDesktop(engine, o);
    engine.system<eng::UiSystem>()->setWindowSize(o.windowW, o.windowH);
    eng::HeadlessPlatform().run(engine, o.frames);
    if (!o.screenshot.empty()) {
        std::string error;
        if (!eng::saveScreenshot(engine, o.screenshot, error, o.windowW, o.windowH)) {
            std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace app
