// The game's mixer as the device and the offline render hear it: voices added up in floats, the
// master limiter last, fades without a step, voices that end and loops that do not.
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/offline_mix.hpp"

namespace {

constexpr int kRate = 44100;

std::shared_ptr<const eng::AudioClip> tone(float level, double seconds, int channels = 1,
                                           int rate = kRate, bool loops = false) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "tone";
    c->rate = rate;
    c->channels = channels;
    c->loops = loops;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
            c->samples.push_back(level * static_cast<float>(std::sin(
                                             2 * M_PI * 441.0 * static_cast<double>(f) / rate)));
    return c;
}

std::vector<float> render(eng::Mixer& m, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
    // In device-sized buffers, as the sound thread asks.
    for (std::size_t at = 0; at < out.size(); at += 512 * 2)
        m.render(out.data() + at, std::min<std::size_t>(512, (out.size() - at) / 2));
    return out;
}

float peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = ~0u) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Mixer, QuietVoicesAddUpExactlyAndLoudOnesStayUnderTheCeiling) {
    eng::Mixer m(kRate);
    auto quiet = tone(0.2f, 1.0);
    m.start(m.playable(quiet), 1.0f, false, 0);
    m.start(m.playable(quiet), 0.5f, false, 0);
    auto out = render(m, 0.5);
    // 0.2 + 0.1 in step: 0.3 at the crests, the limiter only delaying it.
    EXPECT_NEAR(peak(out), 0.3f, 1e-3f);
    EXPECT_EQ(m.limiter().limitedFrames(), 0u);

    // Six voices near full scale at once: the sum is far over, the mix never is.
    eng::Mixer loud(kRate);
    for (int v = 0; v < 6; ++v) loud.start(loud.playable(tone(0.9f, 1.0)), 1.0f, false, 0);
    auto over = render(loud, 0.5);
    EXPECT_LE(peak(over), loud.limiter().ceiling());
    EXPECT_GT(peak(over), loud.limiter().ceiling() * 0.97f);
}

TEST(Mixer, FadesGlideAndAStoppedVoiceIsGoneAtOnceForTheCaller) {
    eng::Mixer m(kRate);
    const auto v = m.start(m.playable(tone(0.5f, 2.0, 1, kRate, true)), 1.0f, true, 0.1f);
    auto rise = render(m, 0.2);
    const auto lat = static_cast<std::size_t>(m.limiter().latency()) * 2;
    // Half way up at 50 ms (within a crest's worth), all the way by 100 ms; samples are
    // interleaved, two a frame, after the limiter's look-ahead.
    EXPECT_NEAR(peak(rise, lat + 4410 - 100, lat + 4410 + 100), 0.25f, 0.02f);
    EXPECT_NEAR(peak(rise, lat + 8820 + 200, lat + 8820 + 600), 0.5f, 0.01f);

    m.stop(v, 0.1f);
    EXPECT_FALSE(m.playing(v));
    EXPECT_EQ(m.sounding(), 1);  // still fading
    auto fall = render(m, 0.2);
    EXPECT_NEAR(peak(fall, lat + 4410 - 100, lat + 4410 + 100), 0.25f, 0.02f);
    EXPECT_EQ(peak(fall, lat + 8820 + 2), 0.0f);
    EXPECT_EQ(m.sounding(), 0);
    // No step anywhere: a click would be a jump of more than a sine's own slope.
    float step = 0;
    for (std::size_t i = 2; i < fall.size(); i += 2)
        step = std::max(step, std::fabs(fall[i] - fall[i - 2]));
    EXPECT_LT(step, 0.04f);
}

TEST(Mixer, OneShotsEndLoopsGoOnAndClipsOfOtherRatesLastAsLong) {
    eng::Mixer m(kRate);
    const auto shot = m.start(m.playable(tone(0.5f, 0.1)), 1.0f, false, 0);
    const auto loop = m.start(m.playable(tone(0.5f, 0.1, 2, kRate, true)), 1.0f, true, 0);
    const auto slow = m.start(m.playable(tone(0.5f, 0.2, 2, 22050)), 1.0f, false, 0);
    const auto fast = m.start(m.playable(tone(0.5f, 0.2, 1, 48000)), 1.0f, false, 0);
    for (auto v : {shot, loop, slow, fast}) ASSERT_NE(v, 0u);
    render(m, 0.15);
    EXPECT_FALSE(m.playing(shot));
    EXPECT_TRUE(m.playing(loop));
    EXPECT_TRUE(m.playing(slow));
    EXPECT_TRUE(m.playing(fast));
    render(m, 0.1);
    EXPECT_FALSE(m.playing(slow));
    EXPECT_FALSE(m.playing(fast));
    EXPECT_TRUE(m.playing(loop));
}

TEST(Mixer, EveryVoiceBusyMeansNothingStartsAndAnEmptyClipNeverPlays) {
    eng::Mixer m(kRate);
    auto c = m.playable(tone(0.01f, 1.0, 1, kRate, true));
    for (int v = 0; v < eng::Mixer::kMostVoices; ++v) ASSERT_NE(m.start(c, 1.0f, true, 0), 0u);
    EXPECT_EQ(m.start(c, 1.0f, true, 0), 0u);
    EXPECT_EQ(m.playable(std::make_shared<eng::AudioClip>()), nullptr);
    EXPECT_EQ(m.start(tone(0.5f, 0.1, 1, 22050), 1.0f, false, 0), 0u) << "not made playable";
}

// A long clip is kept in 16 bits: it plays as its floats did, within a 16-bit step.
TEST(Mixer, AClipHeldIn16BitsSoundsAsItsFloatsDid) {
    auto floats = tone(0.7f, 0.3, 2);
    auto packed = std::make_shared<eng::AudioClip>(*floats);
    packed->pack();
    ASSERT_TRUE(packed->samples.empty());
    ASSERT_EQ(packed->frames(), floats->frames());
    eng::Mixer a(kRate), b(kRate);
    a.start(a.playable(floats), 0.8f, false, 0.05f);
    b.start(b.playable(packed), 0.8f, false, 0.05f);
    const auto x = render(a, 0.35), y = render(b, 0.35);
    float most = 0;
    for (std::size_t i = 0; i < x.size(); ++i) most = std::max(most, std::fabs(x[i] - y[i]));
    EXPECT_LT(most, 1.0f / 32767.0f);
    EXPECT_GT(peak(y), 0.5f);
    EXPECT_FALSE(b.sounding());  // and it ends where the floats did
}

// The offline render asks for exactly the frames of sound the game's frames took, so two runs
// of the same frames give the same samples whatever the frame times add up to.
TEST(OfflineMix, RendersTheFramesRealTimeTookTheSameEveryRun) {
    auto run = [] {
        eng::OfflineMix mix;
        auto c = tone(0.3f, 0.5);
        mix.start(c, 0.8f, false, 0.05f);
        for (int f = 0; f < 60; ++f) mix.update(f % 3 == 0 ? 1.0f / 30 : 1.0f / 60);
        return mix.samples();
    };
    const auto a = run(), b = run();
    const double seconds = 20 * (1.0 / 30) + 40 * (1.0 / 60);
    EXPECT_NEAR(static_cast<double>(a.size()) / 2, seconds * kRate, 1.0);
    EXPECT_EQ(a, b);
    EXPECT_GT(peak(a), 0.2f);
}

}  // namespace
