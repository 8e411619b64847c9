// The sound of a play session as the speakers get it: the session script rendered offline
// through the desktop's own mixer and master (`paperdoor --mix-out`), three times: the whole
// mix, the music alone (effects switched off) and the effects alone (music switched off).
// Measured as a mastering engineer would (libebur128): the music at -16 LUFS, the effects
// 4 to 6 dB under the level the sound book gives them, no true peak over -1 dBTP and no sample
// at full scale.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/wav_reader.hpp"

namespace {

struct Measured {
    double integrated = -HUGE_VAL, truePeakDb = -HUGE_VAL;
    long fullScale = 0;
    double seconds = 0;
};

Measured measure(const eng::AudioClip& c) {
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(c.channels), static_cast<unsigned long>(c.rate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, c.samples.data(), c.frames());
    Measured m;
    ebur128_loudness_global(st, &m.integrated);
    double peak = 0;
    for (unsigned ch = 0; ch < static_cast<unsigned>(c.channels); ++ch) {
        double p;
        ebur128_true_peak(st, ch, &p);
        peak = std::max(peak, p);
    }
    ebur128_destroy(&st);
    m.truePeakDb = 20.0 * std::log10(peak);
    // Full scale as a 16-bit device has it: the sample that becomes +-32767.
    for (float s : c.samples) m.fullScale += std::abs(s) >= 32767.0f / 32768.0f ? 1 : 0;
    m.seconds = c.duration();
    return m;
}

eng::AudioClip load(const std::string& name) {
    const std::string path = std::string(PAPERDOOR_MIX_DIR) + "/" + name + ".wav";
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    eng::AudioClip c;
    std::string error;
    EXPECT_TRUE(eng::readWav(bytes, c, error)) << path << ": " << error;
    return c;
}

class PlaySession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        whole_ = measure(load("whole"));
        music_ = measure(load("music"));
        effects_ = measure(load("effects"));
        std::printf("whole: %.2f LUFS, %.2f dBTP, %ld at full scale, %.1f s\n", whole_.integrated,
                    whole_.truePeakDb, whole_.fullScale, whole_.seconds);
        std::printf("music: %.2f LUFS; effects: %.2f LUFS, %.2f dBTP\n", music_.integrated,
                    effects_.integrated, effects_.truePeakDb);
    }
    static Measured whole_, music_, effects_;
};
Measured PlaySession::whole_, PlaySession::music_, PlaySession::effects_;

TEST_F(PlaySession, IsLongEnoughToMean) {
    EXPECT_GT(whole_.seconds, 50.0);
    EXPECT_NEAR(music_.seconds, whole_.seconds, 0.1);
}

TEST_F(PlaySession, TheMixNeverReachesFullScaleNorATruePeakOverMinusOne) {
    for (const Measured* m : {&whole_, &music_, &effects_}) {
        EXPECT_EQ(m->fullScale, 0);
        EXPECT_LE(m->truePeakDb, -1.0);
    }
}

TEST_F(PlaySession, TheMusicAsPlayedSitsAtMinusSixteen) {
    EXPECT_NEAR(music_.integrated, -16.0, 1.0);
}

// The effects alone in this session, as the game played them before the mix was levelled (at
// the sound book's own level, the effect player's source at full volume): -12.7 LUFS. They
// are to sit 4 to 6 dB under that now. (Re-measure it if the session script changes.)
constexpr double kEffectsBefore = -12.7;

TEST_F(PlaySession, TheEffectsSitFourToSixDecibelsUnderTheirFormerLevel) {
    EXPECT_GE(kEffectsBefore - effects_.integrated, 4.0);
    EXPECT_LE(kEffectsBefore - effects_.integrated, 6.0);
}

}  // namespace
