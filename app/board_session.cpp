/*
 * Links a run of the game to the online leaderboard. The constructor builds the online services
 * and hands them to the engine, start() attaches to a recorder, and afterFrame() then queues a
 * snapshot of the recording at a cleared level. The destructor queues a last one and gives the
 * uploads time to go. Without a board folder sdks_ stays null, and start() and the destructor do
 * nothing. The session keeps a bare pointer to services the engine holds, so it must end before
 * they do.
 */
#include "app/board_session.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/board_switches.hpp"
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
// At close the uploads get this long to go before the queue waits for the next start.
constexpr double kDrainSeconds = 5;
}  // namespace

std::string boardAddress(const Options& o, eng::Engine& engine) {
    if (!o.board.empty()) return o.board;
    if (std::string(PAPERDOOR_BOARD_URL).empty() || engine.config().prefsPath.empty()) return {};
    // A switch that was never stored reads as 0, so the build's address waits for the player to
    // turn it on.
    return engine.prefs().getInt(kBoardSwitchKey, 0) == 1 ? PAPERDOOR_BOARD_URL : "";
}

void dropBoardQueueWhenOff(eng::Engine& engine) {
    // Without the board on in this run, turning the switch off still deletes what waits.
    const std::string folder = eng::board::boardFolderFor(engine.config().prefsPath);
    if (folder.empty()) return;
    engine.services().onlineBoard = [folder](bool on) {
        if (on) return;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(folder) / "queue", ec);
    };
}

namespace {
// A best run is watched in a program of its own: the player's game, store and board stay as
// they are whatever the recording does.
void watchInWindow(const std::string& path, const std::string& assets, int level) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = '\0';
    std::vector<std::string> args = {self, "--watch", path, "--assets", assets};
    if (level > 0) args.insert(args.end(), {"--from-level", std::to_string(level)});
    // These pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    static std::vector<pid_t> started;
    // waitpid gives 0 for a viewer still running, its pid once it has ended and -1 on an error.
    // Those not giving 0 leave the list, so ended viewers are reaped at the next request.
    std::erase_if(started, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0)
        eng::logError("board: cannot start the replay window");
    else
        started.push_back(pid);
}
}  // namespace

BoardSession::BoardSession(eng::Engine& engine, const std::string& url, bool window)
    : engine_(engine) {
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
    // A run to watch is kept as watch.rec in the board folder (the last one asked for).
    const std::string watchPath = (std::filesystem::path(folder_) / "watch.rec").string();
    const std::string assets = engine.config().assets;
    sdks_->setWatch([watchPath, assets, window](const std::string& text, int level) {
        std::ofstream out(watchPath, std::ios::trunc);
        out << text;
        // The flush shows whether opening or writing failed, and hands over the whole text before
        // another process reads the file while this stream is still open.
        if (!out.flush()) return;
        eng::logInfo("board: a run to watch is in " + watchPath);
        if (window) watchInWindow(watchPath, assets, level);
    });
    plugBoardSwitches(engine, sdks_->client());
    std::random_device rd;
    char tag[24];
    // Eight random hex digits, then eight for the process id: pid 4660 ends the tag in 00001234.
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

// Compares the timer's level with the one seen at the last call: 3 then 4 is a clear unless the
// skip flag is set. level_ starts at 0, so the first level seen is no clear, and a step up from 30
// is not counted. A rise of two levels between calls is missed, so it has to run after each frame.
bool ClearWatch::cleared() {
    const game::RunTimer* t = game::RunTimer::instance.get();
    if (!t) return false;
    const bool cleared =
        t->level == level_ + 1 && level_ > 0 && level_ < 30 && !game::GameManager::isSkip;
    level_ = t->level;
    return cleared;
}

void BoardSession::afterFrame() {
    if (clears_.cleared()) {
        std::string text = recorder_->snapshot();
        if (!text.empty()) sdks_->client().queueSession(session_, std::move(text));
    }
}

BoardSession::~BoardSession() {
    if (!sdks_) return;
    // These callbacks hold a bare pointer to the board client, so they are taken out before the
    // session goes.
    engine_.services().onlineBoard = nullptr;
    engine_.services().forgetBoard = nullptr;
    if (recorder_) {
        // A recorder passed to start() may outlive the session, and this callback holds `this`.
        recorder_->afterFrame = nullptr;
        if (recorder_->frames() > 0) {
            std::string text = recorder_->snapshot();
            if (!text.empty()) sdks_->client().queueSession(session_, std::move(text));
        }
    }
    sdks_->client().drain(kDrainSeconds);
    if (own_) {
        // The path is copied because the recorder goes before its file is deleted. A recording
        // passed to start() keeps its file.
        std::string path = own_->path();
        own_.reset();
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

}  // namespace app
