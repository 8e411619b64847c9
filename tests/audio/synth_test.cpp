// The built-in sounds cannot be listened to here, so their shape is checked instead: no sample
// clips, each starts and ends silent (no pop), and the tunes loop without a jump.
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/builtin_clips.hpp"

namespace {

float loudest(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float m = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
    return m;
}

bool isTune(const std::string& name) {
    return name.ends_with("_tune");
}

TEST(BuiltinClips, EveryNameIsMade) {
    std::vector<eng::AudioClip> clips = eng::synthesizeBuiltinClips();
    ASSERT_EQ(clips.size(), std::size(eng::kBuiltinClipNames));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(clips[i].name, eng::kBuiltinClipNames[i]);
        EXPECT_EQ(clips[i].channels, 1);
        EXPECT_GT(clips[i].frames(), 0u);
    }
}

TEST(BuiltinClips, NoSampleClipsAndNoneIsSilent) {
    for (const eng::AudioClip& c : eng::synthesizeBuiltinClips()) {
        float peak = loudest(c.samples, 0, c.samples.size());
        EXPECT_LE(peak, 1.0f) << c.name;
        EXPECT_GT(peak, 0.2f) << c.name;
        EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](float s) {
            return std::isfinite(s);
        })) << c.name;
    }
}

TEST(BuiltinClips, EachStartsAndEndsSilent) {
    for (const eng::AudioClip& c : eng::synthesizeBuiltinClips()) {
        const std::size_t ms = static_cast<std::size_t>(c.rate / 1000);
        const std::size_t n = c.samples.size();
        const float peak = loudest(c.samples, 0, n);
        EXPECT_LT(std::abs(c.samples.front()), 1e-3f) << c.name;
        EXPECT_LT(std::abs(c.samples.back()), 1e-3f) << c.name;
        // Its first and last quarter millisecond only rise from and fall to silence.
        EXPECT_LT(loudest(c.samples, 0, ms / 4), peak / 4) << c.name;
        EXPECT_LT(loudest(c.samples, n - ms / 4, n), peak / 4) << c.name;
    }
}

TEST(BuiltinClips, EffectsAreShortAndTunesAreAFewBars) {
    for (const eng::AudioClip& c : eng::synthesizeBuiltinClips()) {
        if (isTune(c.name)) {
            EXPECT_GT(c.duration(), 4.0f) << c.name;
            EXPECT_LT(c.duration(), 12.0f) << c.name;
        } else {
            EXPECT_LT(c.duration(), 1.0f) << c.name;
        }
    }
}

TEST(BuiltinClips, TunesLoopWithoutAJump) {
    for (const eng::AudioClip& c : eng::synthesizeBuiltinClips()) {
        if (!isTune(c.name)) continue;
        EXPECT_LT(std::abs(c.samples.back() - c.samples.front()), 1e-3f) << c.name;
    }
}

TEST(Synth, LoudMixesAreScaledBelowThePeak) {
    std::vector<eng::synth::Tone> tones;
    for (int i = 0; i < 8; ++i)
        tones.push_back({eng::synth::Wave::Square,
                         0,
                         0.5f,
                         220.0f * static_cast<float>(i + 1),
                         0,
                         0.8f,
                         0.5f,
                         {}});
    std::vector<float> s = eng::synth::render(tones, 0.5f, 22050, 0.9f);
    EXPECT_LE(loudest(s, 0, s.size()), 0.9f + 1e-6f);
}

TEST(Synth, ANoteIsSilentAtBothEnds) {
    eng::synth::Tone t{eng::synth::Wave::Square, 0.1f, 0.2f, 440, 0, 0.5f, 0.5f, {}};
    std::vector<float> s = eng::synth::render({t}, 0.5f, 8000);
    EXPECT_EQ(loudest(s, 0, 800), 0.0f);      // before it
    EXPECT_EQ(loudest(s, 2400, 4000), 0.0f);  // after it
    EXPECT_GT(loudest(s, 900, 2300), 0.2f);
}

}  // namespace
