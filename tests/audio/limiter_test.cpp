// The master limiter: a mix under the ceiling passes untouched (only later by the look-ahead),
// a louder one never goes over it, however the buffers are cut, and the gain moves smoothly.
#include "engine/audio/limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Stereo: a tone at `level`, with bursts at `burst` from 1 s to 1.05 s and 2 s to 2.5 s.
std::vector<float> programme(float level, float burst, double seconds = 3.0) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> s(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const bool loud = (t >= 1.0 && t < 1.05) || (t >= 2.0 && t < 2.5);
        const double a = (loud ? burst : level) * std::sin(2 * kPi * 220 * t);
        s[2 * f] = static_cast<float>(a);
        s[2 * f + 1] = static_cast<float>(-0.8 * a);
    }
    return s;
}

std::vector<float> limited(std::vector<float> s, std::size_t block) {
    eng::Limiter lim(kRate, 2);
    for (std::size_t at = 0; at < s.size(); at += block * 2)
        lim.process(s.data() + at, std::min(block, (s.size() - at) / 2));
    return s;
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(Limiter, UnderTheCeilingTheMixComesOutUnchangedOnlyLater) {
    const auto in = programme(0.5f, 0.7f);
    const auto out = limited(in, 512);
    eng::Limiter lim(kRate, 2);
    const auto delay = static_cast<std::size_t>(lim.latency()) * 2;
    ASSERT_GT(delay, 0u);
    for (std::size_t i = delay; i < in.size(); ++i) ASSERT_EQ(out[i], in[i - delay]) << i;
}

TEST(Limiter, NothingGoesOverTheCeilingWhateverTheBuffers) {
    eng::Limiter probe(kRate, 2);
    for (float burst : {1.0f, 1.6f, 4.0f}) {
        const auto in = programme(0.6f, burst);
        const auto whole = limited(in, in.size() / 2);
        EXPECT_LE(peak(whole), probe.ceiling()) << burst;
        EXPECT_GT(peak(whole), probe.ceiling() * 0.97f) << "it limits, it does not duck";
        for (std::size_t block : {1u, 37u, 512u, 4096u})
            EXPECT_EQ(limited(in, block), whole) << burst << " in blocks of " << block;
    }
}

TEST(Limiter, TheGainSlidesDownAndComesBackUpSlowly) {
    eng::Limiter lim(kRate, 2);
    auto s = programme(0.5f, 2.0f);
    std::vector<float> gains;
    for (std::size_t at = 0; at < s.size(); at += 2) {
        lim.process(s.data() + at, 1);
        gains.push_back(lim.gain());
    }
    float biggest_step = 0;
    for (std::size_t i = 1; i < gains.size(); ++i)
        biggest_step = std::max(biggest_step, std::abs(gains[i] - gains[i - 1]));
    // Down by half within the 5 ms look-ahead: about 2 % a frame at most, never a jump.
    EXPECT_LT(biggest_step, 0.01f);
    // 50 ms after the short burst the gain is still on its way back (the release), and a
    // second before the next burst it is back at 1.
    EXPECT_LT(gains[static_cast<std::size_t>(1.1 * kRate)], 0.95f);
    EXPECT_EQ(gains[static_cast<std::size_t>(1.99 * kRate)], 1.0f);
    EXPECT_GT(lim.limitedFrames(), 0u);
}

}  // namespace
