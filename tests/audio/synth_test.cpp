// The synthesizer's promises, on small sounds: notes start and end silent, a loop carries what
// runs past its end back to its start, and DC goes.
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using eng::synth::Tone;
using eng::synth::Wave;

// The loudest sample of frames [from, to) of a stereo buffer.
float loudest(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float m = 0;
    for (std::size_t i = from * 2; i < to * 2 && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
    return m;
}

Tone note(Wave w, float start, float length) {
    Tone t;
    t.wave = w;
    t.start = start;
    t.length = length;
    t.gain = 0.5f;
    return t;
}

TEST(Synth, ANoteIsSilentBeforeAndAfterItAndHeardBetween) {
    for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw, Wave::Noise}) {
        Tone t = note(w, 0.1f, 0.2f);
        t.lowpass = 3000;
        t.detune = 7;
        std::vector<float> s = eng::synth::renderStereo({t}, 4000, 8000, false);
        EXPECT_EQ(loudest(s, 0, 800), 0.0f) << static_cast<int>(w);
        EXPECT_EQ(loudest(s, 2400, 4000), 0.0f) << static_cast<int>(w);
        EXPECT_GT(loudest(s, 900, 2300), 0.1f) << static_cast<int>(w);
        EXPECT_LT(std::abs(s[2 * 2399]), 0.01f) << "ends on its release";
    }
}

TEST(Synth, PanMovesANoteAcrossAndTheMiddleIsFullOnBothSides) {
    Tone t = note(Wave::Sine, 0, 0.5f);
    auto sides = [&](float pan) {
        t.pan = pan;
        std::vector<float> s = eng::synth::renderStereo({t}, 4000, 8000, false);
        float l = 0, r = 0;
        for (std::size_t i = 0; i < s.size(); i += 2)
            l = std::max(l, s[i]), r = std::max(r, s[i + 1]);
        return std::pair{l, r};
    };
    auto [l0, r0] = sides(0);
    EXPECT_NEAR(l0, r0, 1e-4f);
    auto [lLeft, rLeft] = sides(-1);
    EXPECT_GT(lLeft, l0);
    EXPECT_NEAR(rLeft, 0, 1e-6f);
}

TEST(Synth, ALoopBringsWhatRunsPastItsEndBackToItsStart) {
    Tone t = note(Wave::Sine, 0.4f, 0.2f);  // runs 0.1 s past a 0.5 s loop
    std::vector<float> once = eng::synth::renderStereo({t}, 8000, 8000, false);
    std::vector<float> loop = eng::synth::renderStereo({t}, 4000, 8000, true);
    for (std::size_t f = 0; f < 4000; ++f) {
        const float expected = once[2 * f] + once[2 * (f + 4000)];
        ASSERT_NEAR(loop[2 * f], expected, 1e-6f) << f;
    }
    // An echo rings on around the loop: the start already holds the end's repeats.
    eng::synth::Echo echo{0.05f, 0.07f, 0.4f, 0.5f, 3000};
    t.send = 1;
    t.start = 0.3f;
    t.length = 0.1f;
    std::vector<float> echoed = eng::synth::renderStereo({t}, 4000, 8000, true, echo);
    EXPECT_GT(loudest(echoed, 0, 400), 0.001f);
}

TEST(Synth, DcIsTakenOutOfLoopsAndOneShots) {
    for (bool loop : {true, false}) {
        std::vector<float> s(2 * 44100, 0.3f);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += 0.2f * std::sin(static_cast<float>(i) * 0.05f);
        if (!loop)  // a one-shot rises from silence and falls back to it
            for (std::size_t f = 0; f < 44100; ++f) {
                const float k = std::min(1.0f, std::min(f, 44099 - f) / 441.0f);
                s[2 * f] *= k, s[2 * f + 1] *= k;
            }
        eng::synth::removeDc(s, 2, 44100, loop);
        const double mean =
            std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
        EXPECT_LT(std::abs(mean), 0.002) << loop;
        if (!loop) {
            EXPECT_EQ(s.back(), 0.0f);
        }
    }
}

}  // namespace
