// A source's sound ends with its object or scene, and a kept source plays on across loads.
#include <gtest/gtest.h>

#include "tests/audio/audio_fixture.hpp"

namespace {

using nlohmann::json;

// Starts looping sources on the silent backend, takes them away by immediate removal, removal at
// frame end or a scene load, then reads what still sounds. The sounding list shows what is audible
// now, while the played list keeps every start, so the two together tell a sound that ran on from
// a restarted one.
TEST_F(AudioTest, RemovingTheObjectStopsItsSound) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}})})));
    source("Music").playOneShot("long", 1.0f);
    engine.world().destroyNow(engine.world().findByName("Music"));
    EXPECT_TRUE(sounding().empty());
}

TEST_F(AudioTest, RemovalAtFrameEndStopsItsSound) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}})})));
    engine.world().destroyAtFrameEnd(engine.world().findByName("Music"));
    engine.frame(1.0f / 60.0f);
    EXPECT_TRUE(sounding().empty());
}

TEST_F(AudioTest, SceneLoadStopsSceneSourcesAndKeptOnesPlayOn) {
    ASSERT_TRUE(load(json::array({sourceObject("LevelMusic", {{"clip", "long"}, {"loop", true}}),
                                  sourceObject("Ambience", {{"clip", "long"}, {"loop", true}})})));
    engine.world().keep(engine.world().findByName("LevelMusic"));
    run(0.5f);
    ASSERT_TRUE(
        load(json::array({sourceObject("Other", {{"clip", "beep"}, {"playOnAwake", false}})})));
    // Both loops used the same clip, so one entry shows that one stopped but not which; the next
    // check ties the survivor to LevelMusic.
    EXPECT_EQ(sounding(), std::vector<std::string>{"long"});
    EXPECT_TRUE(source("LevelMusic").isPlaying());
    // It ran on: no second start.
    EXPECT_EQ(audio.silentBackend()->played().size(), 2u);
    run(2.0f);
    EXPECT_EQ(playingField(source("LevelMusic")), "true");
}

}  // namespace
