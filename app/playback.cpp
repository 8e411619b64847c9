// A recording played frame by frame for watching (app/record.hpp). Its own file: a page that
// watches links no script runner and no iostreams, which replays of scripts need.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/record.hpp"
#include "app/recording_read.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "game/game_settings.hpp"

namespace app {

using recording::Recording;
using recording::Replayer;

namespace {
constexpr float kFrame = kRecordingFrame;
}  // namespace

struct Playback::State {
    Recording rec;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<Replayer> player;
    std::size_t next = 0;
};

Playback::Playback(std::string_view text, const std::string& assets)
    : s_(std::make_unique<State>()) {
    if (!readRecording(text, script::kMaxFramesInAll, nullptr, s_->rec, error_)) return;
    if (!s_->rec.version.empty() && s_->rec.version != gameVersion()) {
        error_ = "recorded with version " + s_->rec.version;
        return;
    }
    if (!s_->rec.assets.empty() && s_->rec.assets != assetsDigest(assets)) {
        error_ = "recorded with other assets";
        return;
    }
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = assets;
    config.seed = s_->rec.seed;
    s_->engine = std::make_unique<eng::Engine>(config);
    eng::Engine& engine = *s_->engine;
    game::applyGameSettings(engine);
    eng::makeStandardSystems(engine);
    for (const auto& [key, value] : s_->rec.prefs) engine.prefs().setInt(key, value);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) {
        error_ = errors.empty() ? "the game cannot start" : errors.front();
        return;
    }
    s_->player =
        std::make_unique<Replayer>(engine, *engine.system<eng::UiSystem>(), s_->rec, nullptr);
}

Playback::~Playback() = default;

eng::Engine& Playback::engine() {
    return *s_->engine;
}

long Playback::frames() const {
    return s_->rec.end;
}

bool Playback::step() {
    if (!ok() || frame_ >= s_->rec.end) return false;
    float dt = kFrame;
    for (; s_->next < s_->rec.events.size() && s_->rec.events[s_->next].frame == frame_; ++s_->next)
        s_->player->apply(s_->rec.events[s_->next], dt);
    s_->engine->frame(dt);
    ++frame_;
    return true;
}

bool Playback::skipTo(int level) {
    // A level starts when its level start reports it to the leaderboard (the run timer's level
    // goes up already at the clear before, in the scene that is ending).
    auto* sdks = dynamic_cast<eng::sdk::LocalSdks*>(&engine().sdks());
    if (!sdks) return false;
    constexpr std::string_view kReport = "report ";  // "report L ..."
    for (std::size_t seen = sdks->callsMade();;) {
        if (!step()) return false;
        bool reached = false;
        seen = sdks->eachCallSince(seen, [&](const std::string& call) {
            if (call.rfind(kReport, 0) == 0 && std::atoi(call.c_str() + kReport.size()) == level)
                reached = true;
        });
        if (reached) return true;
    }
}

}  // namespace app
