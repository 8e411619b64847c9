#include "app/runner.hpp"

#include <cstdio>
#include <fstream>
#include <optional>

#include "app/board_session.hpp"
#include "app/paths.hpp"
#include "app/record.hpp"
#include "app/soak.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/offline_mix.hpp"
#include "engine/audio/wav_writer.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game_settings.hpp"

namespace app {

namespace {

// A windowless platform whose sound device is the mix rendered offline.
class MixOutPlatform : public eng::HeadlessPlatform {
public:
    explicit MixOutPlatform(std::unique_ptr<eng::OfflineMix> mix) : mix_(std::move(mix)) {}
    std::unique_ptr<eng::AudioBackend> openAudioDevice(std::string& error) override {
        if (!mix_) error = "the offline mix is open already";
        return std::move(mix_);
    }

private:
    std::unique_ptr<eng::OfflineMix> mix_;
};

// `--mix-out WAV`: the script plays as ever, heard through the device's mixer and master,
// rendered offline in step with the frames; the sound is written when the script ends.
int scriptWithMix(eng::Engine& engine, const Options& o, Recorder* recorder) {
    auto mix = std::make_unique<eng::OfflineMix>();
    eng::OfflineMix* heard = mix.get();
    MixOutPlatform platform(std::move(mix));
    if (!engine.system<eng::AudioSystem>()->openDevice(platform)) return 2;
    const int status = runScript(engine, o, recorder);
    std::string error;
    eng::AudioClip out;
    out.name = "mix";
    out.rate = heard->rate();
    out.channels = heard->channels();
    out.samples = heard->samples();
    if (!eng::writeWavFloat(o.mixOut, out, error)) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        return 2;
    }
    return status;
}

}  // namespace

int run(const Options& o) {
    // Information lines stay in the log (the runner and tests read it there); --verbose echoes
    // them on standard error beside the errors.
    eng::Log::instance().setEcho(true, o.verbose);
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
    if (!o.watch.empty()) return watch(o, config.assets);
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
    const bool window = !o.headless && o.script.empty() && o.soakSeconds <= 0;
    // Recorded from before the first scene, so a replay starts from the same store; declared
    // before the board, which takes its last copy of the session from it as it goes.
    std::optional<Recorder> recorder;
    // The online board, when on, serves the game services (after the engine, gone before it).
    std::optional<BoardSession> board;
    if (std::string url = boardAddress(o, engine);
        !url.empty() && o.renderAudio.empty() && o.soakSeconds < 0)
        board.emplace(engine, url, window);
    else
        dropBoardQueueWhenOff(engine);

    // Every run starts silent; the window opens the sound device after its first picture.
    eng::makeStandardSystems(engine);
    if (!o.renderAudio.empty())
        return renderAudio(*engine.system<eng::AudioSystem>(), o.renderAudio);
    if (!o.record.empty() && !recorder.emplace(engine, o.record, o.seed).ok()) {
        std::fprintf(stderr, "paperdoor: cannot write the recording %s\n", o.record.c_str());
        return 2;
    }
    if (board) board->start(o.seed, recorder ? &*recorder : nullptr);
    std::vector<std::string> errors;
    if (!engine.validateAssets(errors) || !engine.loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    if (o.soakSeconds > 0)
        return soak(engine, o.soakSeconds, o.seed, recorder ? &*recorder : nullptr);
    if (!o.script.empty() && !o.mixOut.empty())
        return scriptWithMix(engine, o, recorder ? &*recorder : nullptr);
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
