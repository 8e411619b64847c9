#include "game/run_timer.hpp"

#include <algorithm>
#include <cstdio>

#include "common/engine_access.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "game/level_ranges.hpp"
#include "menu/player_settings.hpp"

namespace game {

eng::Handle<RunTimer> RunTimer::instance;

namespace {
// The run under way, kept across restarts: its frames and the level it was on.
constexpr const char* kRunFramesKey = "runframes";
constexpr const char* kRunLevelKey = "runlevel";
constexpr int kKeepEvery = 300;  // frames: closing the game loses at most five seconds of it
}  // namespace

std::string bestTimeKey(int level) {
    return "best_" + std::to_string(level);
}

std::string framesAsTime(int frames) {
    // Negative counts become zero, and the wide type keeps the multiplication by 100 from
    // overflowing. For example, 3915 frames give 6525 hundredths, printed as 1:05.25.
    long long hundredths = static_cast<long long>(frames < 0 ? 0 : frames) * 100 / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return buf;
}

void RunTimer::onCreate() {
    if (instance && instance.get() != this) {
        world().destroyAtFrameEnd(object());
        return;
    }
    instance = this;
    world().keep(object());
    runFrames = std::max(0, prefs().getInt(kRunFramesKey, 0));
    level = std::clamp(prefs().getInt(kRunLevelKey, 0), 0, kLastLevel);
    resumed_ = level > 0;
}

void RunTimer::onDestroy() {
    if (instance.get() != this) return;
    keepRun();
    instance = nullptr;
}

void RunTimer::keepRun() {
    if (prefs().getInt(kRunFramesKey, -1) != runFrames) prefs().setInt(kRunFramesKey, runFrames);
    if (prefs().getInt(kRunLevelKey, -1) != level) prefs().setInt(kRunLevelKey, level);
}

void RunTimer::onUpdate() {
    if (instance.get() != this || activeScene() != 1) return;
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    int now = gm->getCurrentLevel();
    if (now != level) {
        // The level goes up the moment it is won; a skip is no time to keep.
        // A level taken up again after a restart was not timed from its start.
        if (!resumed_ && level > 0 && level < kLastLevel && now == level + 1 &&
            !GameManager::isSkip) {
            std::string key = bestTimeKey(level);
            int best = prefs().getInt(key, 0);
            if (best <= 0 || levelFrames < best) prefs().setInt(key, levelFrames);
        }
        switch (gm->getCurrentLevel()) {
            case 1: runFrames = 0; break;  // from anywhere else: a new game, or erased data
            default: break;
        }
        level = now;
        levelFrames = 0;
        resumed_ = false;
        keepRun();
    }
    ++levelFrames;
    ++runFrames;
    if (runFrames % kKeepEvery == 0) keepRun();

    eng::GameObject* text = find("TimerText").get();
    auto* label = text ? text->get<eng::Label>() : nullptr;
    if (!label) return;
    if (!readSettings(prefs()).timer) {
        label->text.clear();
        return;
    }
    std::string line = "Level " + framesAsTime(levelFrames) + "   Run " + framesAsTime(runFrames);
    int best = prefs().getInt(bestTimeKey(level), 0);
    if (best > 0) line += "   Best " + framesAsTime(best);
    label->text = line;
}

}  // namespace game
