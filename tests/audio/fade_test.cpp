// Fades: the ramp every voice is scaled by, and which starts and stops ask for one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio_fixture.hpp"
#include "engine/audio/gain_ramp.hpp"

namespace {

// Frames until the ramp first reaches `gain`, stepping at most `limit` frames.
int framesTo(eng::GainRamp& r, float gain, int limit = 100000) {
    for (int n = 1; n <= limit; ++n)
        if (r.next() == gain) return n;
    return -1;
}

TEST(GainRamp, GlidesInAStraightLineOverItsTime) {
    struct Case {
        float seconds;
        int frames;
    };
    for (Case c : {Case{0.25f, 11025}, Case{0.05f, 2205}, Case{0.01f, 441}, Case{0, 1}}) {
        eng::GainRamp r;
        r.reset(0);
        r.glideTo(1, c.seconds, 44100);
        EXPECT_EQ(framesTo(r, 1), c.frames) << c.seconds;
        r.glideTo(0, c.seconds, 44100);
        EXPECT_FALSE(r.silent());
        EXPECT_EQ(framesTo(r, 0), c.frames) << c.seconds;
        EXPECT_TRUE(r.silent());
    }
}

TEST(GainRamp, NoFrameStepsMoreThanItsShareOfTheFade) {
    eng::GainRamp r;
    r.reset(0);
    r.glideTo(1, 0.1f, 44100);
    std::vector<std::int16_t> frames(2 * 8820, 30000);
    r.apply(frames.data(), 8820, 2);
    // Half-way up the fade is half the level, in both channels alike.
    EXPECT_NEAR(frames[2 * 2205], 15000, 10);
    EXPECT_EQ(frames[2 * 2205], frames[2 * 2205 + 1]);
    int biggest = 0;
    for (std::size_t i = 2; i < frames.size(); i += 2)
        biggest = std::max(biggest, frames[i] - frames[i - 2]);
    EXPECT_LE(biggest, 30000 / 4410 + 1);
    EXPECT_EQ(frames.back(), 30000);  // up by the end, and untouched from there on
}

TEST(GainRamp, TurnsBackFromWhereItStands) {
    eng::GainRamp r;
    r.reset(1);
    r.glideTo(0, 1, 100);
    for (int i = 0; i < 30; ++i) r.next();
    r.glideTo(1, 1, 100);
    EXPECT_NEAR(r.next(), 0.71f, 1e-4f);
}

using Fades = AudioTest;

TEST_F(Fades, MusicRisesAndFallsAndEverythingElseStopsSoftly) {
    ASSERT_TRUE(load({sourceObject("music", {{"clip", "long"}, {"loop", true}}),
                      sourceObject("sfx", {{"clip", "long"}, {"playOnAwake", false}})}));
    source("sfx").play();
    source("sfx").playOneShot("beep", 1);
    auto& silent = *audio.silentBackend();
    ASSERT_EQ(silent.played().size(), 3u);
    EXPECT_FLOAT_EQ(silent.played()[0].fade, 0.25f);  // the looping clip, started on creation
    EXPECT_FLOAT_EQ(silent.played()[1].fade, 0);      // a one-shot clip starts at once
    EXPECT_FLOAT_EQ(silent.played()[2].fade, 0);
    source("music").stop();
    source("sfx").stop();
    ASSERT_EQ(silent.stopped().size(), 3u);
    EXPECT_FLOAT_EQ(silent.stopped()[0].fade, 0.25f);
    EXPECT_FLOAT_EQ(silent.stopped()[1].fade, 0.01f);
    EXPECT_FLOAT_EQ(silent.stopped()[2].fade, 0.01f);
}

TEST_F(Fades, MusicOfARemovedObjectFadesToo) {
    ASSERT_TRUE(
        load(nlohmann::json::array({sourceObject("music", {{"clip", "long"}, {"loop", true}})})));
    engine.world().destroyNow(engine.world().findByName("music"));
    run(0.05f);
    ASSERT_EQ(audio.silentBackend()->stopped().size(), 1u);
    EXPECT_FLOAT_EQ(audio.silentBackend()->stopped()[0].fade, 0.25f);
}

}  // namespace
