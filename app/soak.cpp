#include "app/soak.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/game_lookup.hpp"
#include "app/record.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define PAPERDOOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAPERDOOR_SANITIZED 1
#endif
#endif

namespace app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr long kRssSlackKb = 1024;

// Error lines the game writes by design: a level's rules look up objects that only some levels
// have, and the engine logs the missing object at the handler boundary and goes on.
const char* const kByDesign[] = {
    ": missing object",
};

bool byDesign(const std::string& line) {
    for (const char* s : kByDesign)
        if (line.find(s) != std::string::npos) return true;
    return false;
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

class Soak {
public:
    Soak(eng::Engine& engine, std::uint32_t seed, Recorder* recorder)
        : engine_(engine), rng_(seed), seed_(seed), recorder_(recorder) {
        // The back key in the menu quits; here it goes back to a level instead.
        engine_.services().quit = [this] {
            ++quits_;
            // Asked for inside a frame and loaded at its end, as a load before the frame is.
            note("load 1");
            engine_.requestScene(1);
        };
    }

    int run(double seconds) {
        const long total = static_cast<long>(seconds * 60.0);
        const auto start = std::chrono::steady_clock::now();
        // Memory is taken as settled once a sixth of the run is played (the first minute in a
        // short run): by then the random walk has been through the levels and menus and filled
        // what they keep (pictures at their sizes, text); a leak goes on growing after it.
        const long settled = std::max<long>(60 * 60, total / 6);
        long rssSettled = -1;
        int status = 0;
        // Each effect is made when first played: all are made first, so what memory grows by
        // once settled is the game's own.
        if (auto* audio = engine_.system<eng::AudioSystem>()) audio->clips().makeEffects();
        for (; frames_ < total && status == 0; ++frames_) {
            if (wait_-- <= 0) act();
            release();
            engine_.frame(kFrame);
            status = checkLog();
            if (engine_.activeScene() == 1)
                if (const int* l = level(); l && *l >= 1 && *l <= 30) levels_.insert(*l);
            if (frames_ == settled) rssSettled = statusKb("VmHWM:");
        }
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long rssEnd = statusKb("VmHWM:");
        std::printf(
            "soak: %.0f s of game (%ld frames) in %.1f s, seed %u; levels visited %zu of 30; "
            "%d actions (%d taps, %d skips, %d level changes, %d pauses, %d quits "
            "turned back); %d by-design error lines; peak RSS %ld KB after %.0f min of "
            "game, %ld KB at the end\n",
            static_cast<double>(frames_) / 60.0, frames_, real, seed_, levels_.size(), actions_,
            taps_, skips_, changes_, pauses_, quits_, allowed_, rssSettled,
            static_cast<double>(settled) / 3600.0, rssEnd);
        if (status) return status;
#ifndef PAPERDOOR_SANITIZED
        if (rssSettled > 0 && rssEnd - rssSettled > kRssSlackKb) {
            std::printf("soak: peak RSS grew by %ld KB after %.0f min of game (allowed %ld)\n",
                        rssEnd - rssSettled, static_cast<double>(settled) / 3600.0, kRssSlackKb);
            return 1;
        }
#endif
        return 0;
    }

private:
    int pick(int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng_);
    }

    eng::Behaviour* manager() const {
        return currentManager();
    }
    const int* level() const {
        return currentLevel();
    }
    void call(const char* op) {
        eng::Behaviour* b = manager();
        const eng::OpInfo* info = b ? b->classInfo().op(op) : nullptr;
        if (!info) return;
        note(std::string("call ") + op);
        engine_.world().invoke(*b, op, [&] { info->call(*b); });
    }

    void act() {
        ++actions_;
        wait_ = pick(6, 40);
        auto& input = engine_.input();
        int roll = pick(0, 99);
        // By its object's id, which a new manager never shares (its address it may).
        eng::Behaviour* gm = manager();
        const eng::Ref gmObject = gm ? gm->object() : eng::Ref{};
        const bool fresh = !(gmObject == lastManager_);
        lastManager_ = gmObject;
        if (roll < 30) {
            int dir = pick(0, 2);
            input.setKey(eng::Key::Right, dir == 1);
            input.setKey(eng::Key::Left, dir == 2);
        } else if (roll < 50) {
            input.setKey(eng::Key::Space, true);
            keyUp_.push_back(eng::Key::Space);
        } else if (roll < 54) {
            input.setKey(eng::Key::Escape, true);
            keyUp_.push_back(eng::Key::Escape);
        } else if (roll < 76) {
            tap();
        } else if (engine_.activeScene() != 1 || fresh) {
            // The level's own controls: not in the menu, and not before a new manager has had
            // its first frame (no control can be pressed before then either).
            tap();
        } else if (roll < 82) {
            ++pauses_;
            call(pick(0, 1) ? "pauseGame" : "resumeGame");
        } else if (roll < 87) {
            call(pick(0, 1) ? "hintButton" : "closehint");
        } else if (roll < 94) {
            ++skips_;
            call("SkipLevel");
        } else {
            ++changes_;
            const int level = pick(1, 30), scene = pick(0, 4) ? 1 : 0;
            note("pref set levels " + std::to_string(level));
            engine_.prefs().setInt("levels", level);
            note("load " + std::to_string(scene));
            engine_.requestScene(scene);
        }
    }

    // What changes the game other than through its inputs, as the script line that does it.
    void note(const std::string& line) {
        if (recorder_) recorder_->scriptLine(line);
    }

    // A finger on a control (or anywhere) through the same hit test a player's finger uses.
    void tap() {
        auto* ui = engine_.system<eng::UiSystem>();
        if (!ui) return;
        ++taps_;
        std::vector<eng::UiElement> elements;
        ui->collectElements(elements);
        eng::Vec2 at{static_cast<float>(pick(-20, 1300)), static_cast<float>(pick(-20, 740))};
        if (!elements.empty() && pick(0, 3) != 0)
            at = elements[static_cast<std::size_t>(pick(0, static_cast<int>(elements.size()) - 1))]
                     .rect.centre();
        int id = 100 + pick(0, 3);
        ui->pointerDown(id, at);
        pointerUp_.push_back({id, at, pick(1, 20)});
    }

    void release() {
        auto& input = engine_.input();
        for (eng::Key k : keyUp_) input.setKey(k, false);
        keyUp_.clear();
        auto* ui = engine_.system<eng::UiSystem>();
        std::erase_if(pointerUp_, [&](Pointer& p) {
            if (--p.frames > 0) return false;
            if (ui) ui->pointerUp(p.id, p.at);
            return true;
        });
    }

    // Every new error line must be one the game writes by design.
    int checkLog() {
        const eng::Log& log = eng::Log::instance();
        std::size_t from = seen_ > log.dropped() ? seen_ - log.dropped() : 0;
        const auto& lines = log.lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].level != eng::LogLevel::Error) continue;
            if (!byDesign(lines[i].text)) {
                const int* l = level();
                std::printf(
                    "soak: an error line outside the by-design list, in scene %d on "
                    "level %d after %ld frames (seed %u): %s\n",
                    engine_.activeScene(), l ? *l : 0, frames_, seed_, lines[i].text.c_str());
                return 1;
            }
            ++allowed_;
        }
        seen_ = log.written();
        return 0;
    }

    struct Pointer {
        int id;
        eng::Vec2 at;
        int frames;
    };
    eng::Engine& engine_;
    std::mt19937 rng_;
    std::uint32_t seed_;
    Recorder* recorder_;
    eng::Ref lastManager_;
    long frames_ = 0;
    int wait_ = 0;
    std::vector<eng::Key> keyUp_;
    std::vector<Pointer> pointerUp_;
    std::set<int> levels_;
    std::size_t seen_ = 0;
    int actions_ = 0, taps_ = 0, skips_ = 0, changes_ = 0, pauses_ = 0, quits_ = 0, allowed_ = 0;
};

}  // namespace

int soak(eng::Engine& engine, double seconds, std::uint32_t seed, Recorder* recorder) {
    return Soak(engine, seed, recorder).run(seconds);
}

}  // namespace app
