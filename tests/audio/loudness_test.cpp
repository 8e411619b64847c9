// Every clip of the game's sound book, measured as a mastering engineer would (libebur128):
// the tunes at about -16 LUFS and the effects 3 to 6 LU above them, true peaks at or under
// -1 dBTP, no DC, no sample at full scale, tunes that loop without a gap or a jump.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/sound_book.hpp"

namespace {

constexpr double kMusic = -16.0;

struct Measured {
    double integrated = -HUGE_VAL, momentaryMax = -HUGE_VAL, truePeakDb = -HUGE_VAL;
};

// Effects are measured with 400 ms of silence on each side, as a player hears them.
Measured measure(const eng::AudioClip& c) {
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(c.channels), static_cast<unsigned long>(c.rate),
                     EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
    Measured m;
    const std::vector<float> pad(static_cast<std::size_t>(c.rate * 4 / 10 * c.channels), 0.0f);
    auto feed = [&](const std::vector<float>& s) {
        const std::size_t hop = static_cast<std::size_t>(c.rate / 100 * c.channels);
        for (std::size_t at = 0; at < s.size(); at += hop) {
            const std::size_t n = std::min(hop, s.size() - at);
            ebur128_add_frames_float(st, s.data() + at, n / static_cast<std::size_t>(c.channels));
            double mom;
            if (ebur128_loudness_momentary(st, &mom) == EBUR128_SUCCESS)
                m.momentaryMax = std::max(m.momentaryMax, mom);
        }
    };
    if (!c.loops) feed(pad);
    feed(c.samples);
    if (!c.loops) feed(pad);
    ebur128_loudness_global(st, &m.integrated);
    double peak = 0;
    for (unsigned ch = 0; ch < static_cast<unsigned>(c.channels); ++ch) {
        double p;
        ebur128_true_peak(st, ch, &p);
        peak = std::max(peak, p);
    }
    m.truePeakDb = 20.0 * std::log10(peak);
    ebur128_destroy(&st);
    return m;
}

class SoundBook : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> problems;
        auto book = eng::readSoundBook(PAPERDOOR_ASSETS "/sounds/sounds.json", problems);
        ASSERT_TRUE(book);
        clips_ = eng::buildSoundBook(*book, "sounds.json", problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    static void TearDownTestSuite() { clips_.clear(); }
    static std::vector<eng::AudioClip> clips_;
};
std::vector<eng::AudioClip> SoundBook::clips_;

TEST_F(SoundBook, HoldsEveryEffectAndBothTunes) {
    std::vector<std::string> names;
    for (const auto& c : clips_) names.push_back(c.name);
    for (const char* n :
         {"click", "redbutton", "poster", "jump-1", "jump-3", "land-1", "spike-1", "respawn",
          "paper-1", "door", "clear", "trick", "menu_tune", "level_tune"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST_F(SoundBook, EveryClipIsStereoWithoutDcAndNeverAtFullScale) {
    for (const auto& c : clips_) {
        ASSERT_EQ(c.channels, 2) << c.name;
        EXPECT_EQ(c.rate, 44100) << c.name;
        for (std::size_t ch = 0; ch < 2; ++ch) {
            double sum = 0;
            for (std::size_t i = ch; i < c.samples.size(); i += 2) sum += c.samples[i];
            EXPECT_LT(std::abs(sum / static_cast<double>(c.frames())), 0.002)
                << c.name << " channel " << ch;
        }
        float peak = 0;
        for (float s : c.samples) peak = std::max(peak, std::abs(s));
        EXPECT_LT(peak, 0.99f) << c.name;
        EXPECT_LE(measure(c).truePeakDb, -1.0) << c.name;
    }
}

TEST_F(SoundBook, TunesSitAtTheMusicLoudnessAndEffectsThreeToSixAbove) {
    for (const auto& c : clips_) {
        const Measured m = measure(c);
        if (c.loops) {
            EXPECT_NEAR(m.integrated, kMusic, 1.0) << c.name;
        } else if (c.name != "click") {  // a 40 ms tick is levelled by its peak instead
            EXPECT_GE(m.momentaryMax, kMusic + 3) << c.name;
            EXPECT_LE(m.momentaryMax, kMusic + 6) << c.name;
        }
    }
}

// The longest run of frames where both sides stay under -80 dBFS, reading round the loop.
std::size_t longestSilence(const eng::AudioClip& c) {
    std::size_t longest = 0, run = 0;
    const std::size_t frames = c.frames();
    for (std::size_t n = 0; n < 2 * frames; ++n) {
        const std::size_t f = n % frames;
        const bool quiet =
            std::abs(c.samples[2 * f]) < 1e-4f && std::abs(c.samples[2 * f + 1]) < 1e-4f;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, std::min(run, frames));
    }
    return longest;
}

TEST_F(SoundBook, TunesAreLongStereoLoopsWithoutGapsOrAJumpAtTheSeam) {
    for (const auto& c : clips_) {
        if (!c.loops) continue;
        EXPECT_GE(c.duration(), 30.0f) << c.name;
        EXPECT_LE(longestSilence(c), static_cast<std::size_t>(c.rate / 50))
            << c.name << ": silent for more than 20 ms";
        double diff = 0;  // the two sides differ: it is really stereo
        for (std::size_t i = 0; i < c.samples.size(); i += 2)
            diff += std::abs(c.samples[i] - c.samples[i + 1]);
        EXPECT_GT(diff / static_cast<double>(c.frames()), 0.005) << c.name;
        // From the last frame to the first the wave moves no more than it does anywhere inside.
        float biggest = 0;
        for (std::size_t i = 2; i < c.samples.size(); ++i)
            biggest = std::max(biggest, std::abs(c.samples[i] - c.samples[i - 2]));
        const std::size_t last = c.samples.size() - 2;
        EXPECT_LE(std::abs(c.samples[0] - c.samples[last]), biggest) << c.name;
        EXPECT_LE(std::abs(c.samples[1] - c.samples[last + 1]), biggest) << c.name;
    }
}

TEST_F(SoundBook, VariantsOfAnEffectDifferButStayAlike) {
    auto find = [&](const std::string& n) -> const eng::AudioClip& {
        return *std::find_if(clips_.begin(), clips_.end(),
                             [&](const auto& c) { return c.name == n; });
    };
    for (const char* e : {"jump", "land", "spike", "paper"}) {
        const auto& a = find(std::string(e) + "-1");
        const auto& b = find(std::string(e) + "-2");
        EXPECT_EQ(a.frames(), b.frames()) << e;
        EXPECT_NE(a.samples, b.samples) << e;
        EXPECT_NEAR(measure(a).momentaryMax, measure(b).momentaryMax, 0.5) << e;
    }
}

}  // namespace
