// Fuzz target: any text played as a runner script on a fresh game, as `--headless --script`
// plays one (parsed, checked, then every command run), but with screenshots refused so that no
// input writes a file. Scripts asking for more than kMaxFrames frames are skipped, to keep each
// input short; the runner's own bounds are the script and the recording fuzzers' to try.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/script_devices.hpp"
#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/game_settings.hpp"

#ifndef PAPERDOOR_ASSETS
#define PAPERDOOR_ASSETS "assets"
#endif

namespace {

constexpr long kMaxFrames = 900;

// The engine's devices without screenshots.
class NoFiles : public app::script::Devices {
public:
    explicit NoFiles(eng::Engine& engine) : inner_(app::script::engineDevices(engine)) {}
    void setWindow(int w, int h) override { inner_->setWindow(w, h); }
    bool screenRect(eng::Ref t, eng::Rect& out) override { return inner_->screenRect(t, out); }
    eng::Ref reach(eng::Vec2 p, std::string& what) override { return inner_->reach(p, what); }
    bool pointer(Pointer k, int id, eng::Vec2 p) override { return inner_->pointer(k, id, p); }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no screenshots while fuzzing";
        return false;
    }

private:
    std::unique_ptr<app::script::Devices> inner_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::registerEngineClasses();
    game::registerGameClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return -1;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = app::script::parseScript(text, "fuzz.pds", error);
    if (!script) return -1;
    long frames = 0;
    for (const app::script::Command& c : script->commands) {
        if (c.kind == app::script::Kind::Frames) frames += c.number;
        if (c.kind == app::script::Kind::WaitActive || c.kind == app::script::Kind::WaitText)
            frames += app::script::kWaitLoadFrames;
        if (c.kind == app::script::Kind::WaitLoad)
            frames += app::script::kWaitLoadFrames + app::script::kWaitLoadBeatFrames;
    }
    if (frames > kMaxFrames) return -1;
    eng::Log::instance().clear();
    eng::EngineConfig config;
    config.assets = PAPERDOOR_ASSETS;
    eng::Engine engine(config);
    game::applyGameSettings(engine);
    eng::makeStandardSystems(engine);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) std::abort();
    if (!app::script::checkScript(*script, eng::Registry::instance(), engine.sceneCount(), error))
        return 0;
    NoFiles devices(engine);
    std::ostringstream out, err;
    int status = app::script::play(engine, *script, devices, out, err);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
