/*
 * Replays a recording without a window and checks that the game reaches the same states. replay()
 * reads the file and replayText() does the work: it refuses a recording from another version or
 * other assets, builds an engine from the recorded seed and preferences, feeds in the events frame
 * by frame and compares state hashes on the way and at the end. The result is 0 for a match, 1 for
 * a difference and 2 when the replay cannot run. If an account is asked for, AccountKeeper fills
 * it after each frame.
 */
#include "app/record.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "app/game_lookup.hpp"
#include "app/recording_read.hpp"
#include "app/script_devices.hpp"
#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/base/file_read.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/sdk/local/local_sdks.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game_manager.hpp"
#include "game/game_settings.hpp"
#include "game/run_timer.hpp"

namespace app {

namespace {

constexpr float kFrame = kRecordingFrame;

std::string hex(std::uint64_t v) {
    return hashText(v);
}

}  // namespace

// Writes one line per item. A skip of level 3 at frame 1250 reads "skip 3 1250"; a clear also has
// its frame count before the frame and its time after it, as in "clear 3 600 1250 612".
std::string ReplayAccount::text() const {
    std::ostringstream out;
    for (const Item& i : items) {
        switch (i.kind) {
            case Item::Start: out << "start " << i.level; break;
            case Item::Clear:
                out << "clear " << i.level << " " << i.frames << " " << i.frame << " " << i.time
                    << "\n";
                // Goes on to the next item, past the shared line ending below, because a clear has
                // written its own.
                continue;
            case Item::Skip: out << "skip " << i.level; break;
        }
        out << " " << i.frame << "\n";
    }
    if (openLevel > 0) out << "open " << openLevel << " " << openTime << "\n";
    out << "frames " << frames << "\n";
    return out.str();
}

namespace {

using recording::Event;
using recording::Recording;
using recording::Replayer;
using recording::ScriptLines;

std::optional<script::Script> parseScriptLine(std::string_view text, std::string& why) {
    return script::parseScript(text, "", why);
}

void playScriptLine(eng::Engine& engine, const script::Script& s,
                    std::unique_ptr<script::Devices>& devices) {
    // What the script prints is collected here and dropped, so it does not mix with the hash line
    // on standard output.
    std::ostringstream out;
    // Made at the first script line and then reused, so the lines of one recording share their
    // devices.
    if (!devices) devices = script::engineDevices(engine);
    script::play(engine, s, *devices, out, std::cerr);
}

constexpr ScriptLines kScriptLines{&parseScriptLine, &playScriptLine};

// Watches a replay for what it produces: level starts (the leaderboard reports of the level
// start), clears and skips (the run timer's level going up, as the timer tells them apart).
class AccountKeeper {
public:
    // sdks_ is null without an account or when the engine's services are not LocalSdks. In the
    // second case starts are not listed, but clears and skips still are.
    AccountKeeper(eng::Engine& engine, ReplayAccount* account)
        : engine_(engine),
          account_(account),
          sdks_(account && engine.hasSdks() ? dynamic_cast<eng::sdk::LocalSdks*>(&engine.sdks())
                                            : nullptr) {}

    // Expects the number of frames played so far, counting from 1, once after each engine frame.
    void afterFrame(long frame) {
        if (!account_) return;
        account_->frames = frame;
        if (sdks_) {
            // The stand-ins keep only their last calls; a frame makes far fewer than that.
            seen_ = sdks_->eachCallSince(seen_, [&](const std::string& call) {
                if (call.rfind("report ", 0) == 0)
                    add(ReplayAccount::Item::Start,
                        std::atoi(call.c_str() + std::strlen("report ")), 0, frame);
            });
        }
        const game::RunTimer* t = game::RunTimer::instance.get();
        if (!t) return;
        // level_ and levelFrames_ still hold the values of the frame before, so a step from 3 to 4
        // is entered as level 3 with that level's frames. This has to come before they are updated
        // below.
        if (t->level != level_ && level_ > 0 && level_ < 30 && t->level == level_ + 1)
            add(game::GameManager::isSkip ? ReplayAccount::Item::Skip : ReplayAccount::Item::Clear,
                level_, game::GameManager::isSkip ? 0 : levelFrames_, frame);
        // The frame the timer just counted, by its length (the engine's clamped real seconds).
        const double sixtieths = static_cast<double>(engine_.clock().unscaledDeltaTime()) * 60.0;
        // A new level or a frame count that dropped starts the time over, with this frame included
        // if the timer already counted it. A count that stands still adds no time.
        if (t->level != level_ || t->levelFrames < levelFrames_)
            levelTime_ = t->levelFrames > 0 ? sixtieths : 0;
        else if (t->levelFrames > levelFrames_)
            levelTime_ += sixtieths;
        level_ = t->level;
        levelFrames_ = t->levelFrames;
        // Overwritten after each frame, so what remains at the end is the level the replay stopped
        // in.
        account_->openLevel = level_;
        account_->openTime = std::lround(levelTime_);
    }

private:
    void add(ReplayAccount::Item::Kind kind, int level, long frames, long frame) {
        ReplayAccount::Item item{kind, level, frames, frame};
        // The time still belongs to the finished level, as afterFrame() calls add() before it
        // restarts levelTime_.
        if (kind == ReplayAccount::Item::Clear) item.time = std::lround(levelTime_);
        account_->items.push_back(item);
    }

    eng::Engine& engine_;
    ReplayAccount* account_;
    eng::sdk::LocalSdks* sdks_;
    std::size_t seen_ = 0;
    // 0 until a timer is seen, which keeps the first level found from counting as a clear.
    int level_ = 0;
    long levelFrames_ = 0;
    double levelTime_ = 0;  // 60ths of a second the timer has counted for level_
};

}  // namespace

int replay(const std::string& path, const std::string& assets, ReplayAccount* account) {
    std::string text, why;
    if (!eng::readWholeFile(path, kMaxRecordingBytes, text, why)) {
        std::fprintf(stderr, "replay: %s: cannot read the recording: %s\n", path.c_str(),
                     why.c_str());
        return 2;
    }
    return replayText(text, path, assets, account);
}

// The path is used for messages alone; the recording itself comes from the text, and maxFrames is
// passed to its reader.
int replayText(std::string_view text, const std::string& path, const std::string& assets,
               ReplayAccount* account, long maxFrames) {
    Recording rec;
    std::string error;
    if (!readRecording(text, maxFrames, &kScriptLines, rec, error)) {
        std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    // A session plays the same only on the game and the data it was made with.
    if (!rec.version.empty() && rec.version != gameVersion()) {
        std::fprintf(stderr, "replay: %s: recorded with version %s, this is version %s\n",
                     path.c_str(), rec.version.c_str(), gameVersion());
        return 2;
    }
    // A recording that names no assets skips this check, and the digest is then not worked out.
    if (!rec.assets.empty()) {
        std::string have = assetsDigest(assets);
        if (rec.assets != have) {
            std::fprintf(stderr,
                         "replay: %s: recorded with other assets (digest %s), these are %s\n",
                         path.c_str(), rec.assets.c_str(), have.c_str());
            return 2;
        }
    }
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = assets;
    config.seed = rec.seed;
    eng::Engine engine(config);
    game::applyGameSettings(engine);
    eng::makeStandardSystems(engine);
    // The recorded preferences go in before the first scene loads, so the scene starts with them
    // in place.
    for (const auto& [key, value] : rec.prefs) engine.prefs().setInt(key, value);
    std::vector<std::string> errors;
    if (!engine.loadScene(0, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    // The script lines name operations, classes and scenes this game must have.
    for (std::size_t i = 0; i < rec.scripts.size(); ++i) {
        // An error such as ":1: unknown name" is cut after its first ": ", leaving "unknown name"
        // to follow the recording's line number.
        if (!script::checkScript(rec.scripts[i], eng::Registry::instance(), engine.sceneCount(),
                                 error)) {
            // The script's own place (":1: ") is the recording's line.
            std::fprintf(stderr, "replay: %s: line %d: %s\n", path.c_str(), rec.scriptLines[i],
                         error.substr(error.find(": ") + 2).c_str());
            return 2;
        }
    }
    Replayer player(engine, *engine.system<eng::UiSystem>(), rec, &kScriptLines);
    // Returns the exit code for a difference, so callers can report and return in one step. Frame
    // 60 is in second 1 and frame 61 in second 2.
    auto differs = [&](long frame, const std::string& want, const std::string& got) {
        std::fprintf(stderr,
                     "replay: %s: the state differs from the recording at frame %ld (second %ld "
                     "of play): recorded %s, replayed %s\n",
                     path.c_str(), frame, (frame - 1) / 60 + 1, want.c_str(), got.c_str());
        return 1;
    };
    AccountKeeper keeper(engine, account);
    std::size_t next = 0, nextHash = 0;
    for (long frame = 0; frame < rec.end; ++frame) {
        float dt = kFrame;
        // Events carry the index of the frame they come before, counted from 0. They must be in
        // frame order, since one with an earlier frame would hold back those behind it until after
        // the loop.
        for (; next < rec.events.size() && rec.events[next].frame == frame; ++next)
            player.apply(rec.events[next], dt);
        engine.frame(dt);
        keeper.afterFrame(frame + 1);
        // Hashes are numbered by frames completed, so the one marked 60 is compared after the pass
        // with index 59. Stopping at the first mismatch gives the earliest recorded point where
        // the states differ.
        if (nextHash < rec.hashes.size() && rec.hashes[nextHash].first == frame + 1) {
            const std::string& want = rec.hashes[nextHash++].second;
            std::string got = hex(stateHash(engine));
            if (got != want) return differs(frame + 1, want, got);
        }
    }
    // Inputs after the last frame (a script's closing commands) count for the final state.
    for (float dt = kFrame; next < rec.events.size(); ++next) player.apply(rec.events[next], dt);
    // Taken after the closing inputs and printed before the comparison, so the hash is shown even
    // when it differs.
    std::string final = hex(stateHash(engine));
    std::printf("hash %s\n", final.c_str());
    if (final != rec.endHash) return differs(rec.end, rec.endHash, final);
    return 0;
}

}  // namespace app
