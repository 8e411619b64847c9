#include "app/board_session.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/sdk/board/online_sdks.hpp"
#include "game/game_manager.hpp"
#include "game/run_timer.hpp"

#ifndef PAPERDOOR_BOARD_URL
#define PAPERDOOR_BOARD_URL ""
#endif

namespace app {

namespace {
// What the Options switch keeps in the store.
constexpr const char* kSwitchKey = "online_board";
// At close the uploads get this long to go before the queue waits for the next start.
constexpr double kDrainSeconds = 5;
}  // namespace

std::string boardAddress(const Options& o, const eng::EngineConfig& config) {
    if (!o.board.empty()) return o.board;
    if (std::string(PAPERDOOR_BOARD_URL).empty() || config.prefsPath.empty()) return {};
    eng::Prefs store(config.prefsPath);
    return store.getInt(kSwitchKey, 0) == 1 ? PAPERDOOR_BOARD_URL : "";
}

BoardSession::BoardSession(eng::Engine& engine, const std::string& url) : engine_(engine) {
    folder_ = eng::board::boardFolderFor(engine.config().prefsPath);
    if (folder_.empty()) {
        eng::logError(
            "board: the online leaderboard needs a store to keep the player in (--prefs)");
        return;
    }
    eng::board::BoardConfig config;
    config.url = url;
    config.folder = folder_;
    auto sdks = std::make_unique<eng::board::OnlineSdks>(
        engine.world(), engine.input(),
        eng::sdk::LocalSdks::leaderboardPathFor(engine.config().prefsPath), std::move(config));
    sdks_ = sdks.get();
    engine.setSdks(std::move(sdks));
    std::random_device rd;
    char tag[24];
    std::snprintf(tag, sizeof tag, "%08x%08x", rd(), static_cast<unsigned>(::getpid()));
    session_ = tag;
}

void BoardSession::start(std::uint32_t seed, Recorder* given) {
    if (!sdks_) return;
    recorder_ = given;
    if (!recorder_) {
        std::string path = (std::filesystem::path(folder_) / "session.rec").string();
        own_ = std::make_unique<Recorder>(engine_, path, seed);
        if (!own_->ok()) {
            eng::logError("board: cannot record the session in " + path);
            own_.reset();
            return;
        }
        recorder_ = own_.get();
    }
    recorder_->afterFrame = [this] { afterFrame(); };
}

void BoardSession::afterFrame() {
    const game::RunTimer* t = game::RunTimer::instance.get();
    if (!t) return;
    const bool cleared =
        t->level == level_ + 1 && level_ > 0 && level_ < 30 && !game::GameManager::isSkip;
    level_ = t->level;
    if (cleared) {
        std::string text = recorder_->snapshot();
        if (!text.empty()) sdks_->client().queueSession(session_, std::move(text));
    }
}

BoardSession::~BoardSession() {
    if (!sdks_) return;
    if (recorder_) {
        recorder_->afterFrame = nullptr;
        if (recorder_->frames() > 0) {
            std::string text = recorder_->snapshot();
            if (!text.empty()) sdks_->client().queueSession(session_, std::move(text));
        }
    }
    sdks_->client().drain(kDrainSeconds);
    if (own_) {
        std::string path = own_->path();
        own_.reset();
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

}  // namespace app
