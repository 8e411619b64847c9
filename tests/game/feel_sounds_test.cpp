// The feel sounds' variants and levels: drawn from the run's seed, the same in every run.
#include "menu/feel_sounds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

using Heard = std::vector<std::pair<std::string, float>>;

// A fresh run enters level 1 and makes every feel sound a few times over.
Heard oneRun() {
    GameHarness g;
    g.enterLevel(1);
    eng::SilentBackend& audio = *g.system<eng::AudioSystem>().silentBackend();
    audio.clearPlayed();
    for (int i = 0; i < 4; ++i)
        for (Feel f : {Feel::Jump, Feel::Land, Feel::Spike, Feel::Paper, Feel::Door})
            playFeel(g.engine, f);
    Heard out;
    for (const eng::PlayedClip& p : audio.played())
        if (isFeelClip(p.clip)) out.emplace_back(p.clip, p.volume);
    return out;
}

// Runs one after another in one process (as the tests and the script runner make them) hear the
// same: the stream starts afresh with each run's sound-effect player, wherever it is allocated.
TEST(FeelSounds, EveryRunHearsTheSameVariantsAtTheSameLevels) {
    const Heard first = oneRun();
    ASSERT_EQ(first.size(), 20u);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(oneRun(), first) << "run " << run + 2;
    // They do vary within a run: more than one jump variant and more than one level.
    bool variants = false, levels = false;
    for (const auto& [clip, volume] : first) {
        variants |= clip.starts_with("jump") && clip != first.front().first;
        levels |= volume != first.front().second;
    }
    EXPECT_TRUE(variants);
    EXPECT_TRUE(levels);
}

}  // namespace
}  // namespace game::test
