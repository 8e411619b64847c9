#include "game/run_timer.hpp"

#include <cstdio>

#include "common/engine_access.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/player_settings.hpp"

namespace game {

eng::Handle<RunTimer> RunTimer::instance;

std::string bestTimeKey(int level) {
    return "best_" + std::to_string(level);
}

std::string framesAsTime(int frames) {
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
}

void RunTimer::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void RunTimer::onUpdate() {
    if (instance.get() != this || activeScene() != 1) return;
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    int now = gm->getCurrentLevel();
    if (now != level) {
        // The level goes up the moment it is won; a skip is no time to keep.
        if (level > 0 && level < kLastLevel && now == level + 1 && !GameManager::isSkip) {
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
    }
    ++levelFrames;
    ++runFrames;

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
