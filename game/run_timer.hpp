#pragma once
#include <string>

#include "common/engine_access.hpp"
#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The optional on-screen timer: frames of the current level and of the whole run (pause
/// included: several tricks are played paused), shown as time at 60 frames a second. One lives
/// on across scene loads; it counts in the level scene only. A level won (not skipped) keeps
/// its best time in the store under "best_<level>".
class RunTimer : public GameBehaviour {
    ENG_BEHAVIOUR(RunTimer)
    static void reflect(eng::ClassBuilder<RunTimer>& c) {
        c.staticField("instance", &instance)
            .field("levelFrames", &RunTimer::levelFrames, eng::Private)
            .field("runFrames", &RunTimer::runFrames, eng::Private)
            .field("level", &RunTimer::level, eng::Private);
    }

    static eng::Handle<RunTimer> instance;
    int levelFrames = 0, runFrames = 0;
    int level = 0;  // the level being timed, 0 before the first

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    /// Stores the run (frames and level) so the next start goes on with it.
    void keepRun();
    bool resumed_ = false;  // the level was taken up from the store, not entered
};

/// "best_12".
std::string bestTimeKey(int level);
/// Frames at 60 a second as "1:05.25" (minutes, seconds, hundredths).
std::string framesAsTime(int frames);

}  // namespace game
