// One-shots: played once over whatever the source plays, and overlapping each other.
#include <gtest/gtest.h>

#include "tests/audio/audio_fixture.hpp"

namespace {

using nlohmann::json;

// Fires one-shots from a source and compares the backend's two lists: what sounds now, in order of
// starting, and what was ever played, with its volume and loop flag. The source counts as playing
// while its clip or a one-shot sounds. Its play() replaces only its own clip and leaves one-shots
// alone.
TEST_F(AudioTest, OneShotsOverlapEachOther) {
    ASSERT_TRUE(load(json::array({sourceObject("Effects", {})})));
    eng::AudioSource& fx = source("Effects");
    fx.playOneShot("beep", 0.5f);
    fx.playOneShot("beep", 1.0f);
    fx.playOneShot("long", 0.25f);
    EXPECT_EQ(sounding(), (std::vector<std::string>{"beep", "beep", "long"}));
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_EQ(playingField(fx), "true");
    const auto& played = audio.silentBackend()->played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(played[2].volume, 0.25f);
    EXPECT_FALSE(played[0].loop);

    // Both beeps have run out after 0.2 s but the long clip has not, so the source still counts as
    // playing; 1.2 s in all outlasts that one too.
    run(0.2f);
    EXPECT_EQ(sounding(), std::vector<std::string>{"long"});
    EXPECT_TRUE(fx.isPlaying());
    run(1.0f);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(playingField(fx), "false");
}

TEST_F(AudioTest, AOneShotPlaysOverTheClipWithoutStoppingIt) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}})})));
    source("Music").playOneShot("beep", 1.0f);
    EXPECT_EQ(sounding(), (std::vector<std::string>{"long", "beep"}));
    run(0.5f);
    EXPECT_EQ(sounding(), std::vector<std::string>{"long"});
    EXPECT_EQ(playingField(source("Music")), "true");
}

TEST_F(AudioTest, PlayLeavesOneShotsSounding) {
    ASSERT_TRUE(
        load(json::array({sourceObject("Music", {{"clip", "long"}, {"playOnAwake", false}})})));
    source("Music").playOneShot("beep", 1.0f);
    source("Music").play();
    EXPECT_EQ(sounding(), (std::vector<std::string>{"beep", "long"}));
}

TEST_F(AudioTest, AOneShotIsScaledByTheSourceVolume) {
    ASSERT_TRUE(load(json::array({sourceObject("Effects", {{"volume", 0.5}})})));
    source("Effects").playOneShot("beep", 0.8f);
    // The two volumes multiply: 0.5 of the source times 0.8 of the call gives 0.4.
    EXPECT_FLOAT_EQ(audio.silentBackend()->played().at(0).volume, 0.4f);
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    ASSERT_TRUE(load(json::array({sourceObject("Effects", {})})));
    source("Effects").playOneShot("beep", 3.0f);
    source("Effects").playOneShot("beep", -1.0f);
    EXPECT_FLOAT_EQ(audio.silentBackend()->played().at(0).volume, 1.0f);
    // A volume of -1 becomes 0 and the one-shot is still started: it has its own entry in the
    // played list.
    EXPECT_FLOAT_EQ(audio.silentBackend()->played().at(1).volume, 0.0f);
}

}  // namespace
