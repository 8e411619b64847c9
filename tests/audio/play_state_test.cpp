// Play state of audio sources on the silent backend.
#include <gtest/gtest.h>

#include "tests/audio/audio_fixture.hpp"

namespace {

using nlohmann::json;

// Loads small scenes, drives their sources through play, stop, setClip and volume changes, and
// checks the state that results. Each source is looked at from up to three sides: isPlaying(), the
// playing field as the fixture's playingField reads it, and the silent backend's lists of started
// and sounding clips. Time moves only through engine.frame or the fixture's run, so a clip ends
// only when a test advances past its length. The last test leaves the audio system out altogether.
TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenTheSceneLoads) {
    ASSERT_TRUE(
        load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}}),
                          sourceObject("Quiet", {{"clip", "long"}, {"playOnAwake", false}})})));
    EXPECT_TRUE(source("Music").isPlaying());
    EXPECT_EQ(playingField(source("Music")), "true");
    EXPECT_FALSE(source("Quiet").isPlaying());
    EXPECT_EQ(playingField(source("Quiet")), "false");
    // Only Music starts by itself. The size is asserted first because the next lines index the
    // list.
    ASSERT_EQ(audio.silentBackend()->played().size(), 1u);
    EXPECT_EQ(audio.silentBackend()->played()[0].clip, "long");
    EXPECT_TRUE(audio.silentBackend()->played()[0].loop);
}

TEST_F(AudioTest, AClipStopsPlayingAfterItsDurationUnlessItLoops) {
    ASSERT_TRUE(load(json::array({sourceObject("Once", {{"clip", "beep"}}),
                                  sourceObject("Loop", {{"clip", "beep"}, {"loop", true}})})));
    // Two frames of 0.06 s straddle the end of the beep: it still plays at 0.06 s and is over at
    // 0.12 s. The field is read right after each frame, so it must be brought up to date within
    // that frame.
    engine.frame(0.06f);
    EXPECT_EQ(playingField(source("Once")), "true");
    engine.frame(0.06f);
    EXPECT_FALSE(source("Once").isPlaying());
    EXPECT_EQ(playingField(source("Once")), "false");
    run(2.0f);
    EXPECT_TRUE(source("Loop").isPlaying());
    EXPECT_EQ(playingField(source("Loop")), "true");
}

TEST_F(AudioTest, SoundKeepsRealTimeWhileTheGameIsPaused) {
    ASSERT_TRUE(load(json::array({sourceObject("Once", {{"clip", "beep"}})})));
    // A time scale of 0 stops game time, yet the beep must still run out: sound length is counted
    // in unscaled time.
    engine.clock().timeScale = 0;
    run(0.2f);
    EXPECT_FALSE(source("Once").isPlaying());
}

TEST_F(AudioTest, StopSilencesTheClipAndItsOneShots) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}})})));
    source("Music").playOneShot("long", 1.0f);
    source("Music").stop();
    EXPECT_FALSE(source("Music").isPlaying());
    EXPECT_EQ(playingField(source("Music")), "false");
    EXPECT_TRUE(sounding().empty());
}

TEST_F(AudioTest, PlayRestartsAPlayingClipInsteadOfDoublingIt) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}})})));
    run(0.9f);
    source("Music").play();
    run(0.5f);  // past the first start's end, not the second's
    EXPECT_TRUE(source("Music").isPlaying());
    EXPECT_EQ(sounding(), std::vector<std::string>{"long"});
    // The played list counts starts, so it holds two (on load and by play()), while only one copy
    // sounds.
    EXPECT_EQ(audio.silentBackend()->played().size(), 2u);
}

TEST_F(AudioTest, SetClipStopsTheOldClipAndPlayStartsTheNewOne) {
    ASSERT_TRUE(load(json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}})})));
    source("Music").setClip("beep");
    // setClip stops the source and starts nothing itself, even on a source that was playing; the
    // new clip needs its own play().
    EXPECT_FALSE(source("Music").isPlaying());
    source("Music").play();
    EXPECT_EQ(sounding(), std::vector<std::string>{"beep"});
}

TEST_F(AudioTest, VolumeChangesReachThePlayingClip) {
    ASSERT_TRUE(load(
        json::array({sourceObject("Music", {{"clip", "long"}, {"loop", true}, {"volume", 0.8}})})));
    EXPECT_FLOAT_EQ(audio.silentBackend()->sounding().at(0).volume, 0.8f);
    source("Music").volume = 0.3f;
    // Volume is a plain field, so writing it notifies nobody; the frame carries the new value to
    // the sound already playing.
    engine.frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(audio.silentBackend()->sounding().at(0).volume, 0.3f);
}

TEST_F(AudioTest, ACopyOfAPlayingSourceStartsSilent) {
    ASSERT_TRUE(
        load(json::array({sourceObject("Music", {{"clip", "long"}, {"playOnAwake", false}})})));
    source("Music").play();
    // The original is playing when it is copied, so this shows that the running sound and the
    // playing field do not come along with the copy.
    eng::Ref copy = engine.world().instantiate(source("Music").object());
    auto* s = copy->get<eng::AudioSource>();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(playingField(*s), "false");
}

TEST_F(AudioTest, AnUnknownClipPlaysNothingAndIsReportedOnce) {
    ASSERT_TRUE(
        load(json::array({sourceObject("Music", {{"clip", "nope"}, {"playOnAwake", false}})})));
    // Three attempts, through both play() and playOneShot(), must leave a single log line, so the
    // report is made once per name and not once per call.
    source("Music").play();
    source("Music").play();
    source("Music").playOneShot("nope", 1.0f);
    EXPECT_FALSE(source("Music").isPlaying());
    EXPECT_TRUE(audio.silentBackend()->played().empty());
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts exact matches of the message and ignores other
    // log lines.
    for (const auto& l : eng::Log::instance().lines())
        lines += l.level == eng::LogLevel::Error && l.text == "audio: no clip named 'nope'";
    EXPECT_EQ(lines, 1);
}

TEST_F(AudioTest, AnEmptyClipNamePlaysNothingQuietly) {
    ASSERT_TRUE(load(json::array({sourceObject("Effects", {})})));
    EXPECT_FALSE(source("Effects").isPlaying());
    // A source with no clip set is a normal setup for one that only plays one-shots, so unlike an
    // unknown name it must log nothing.
    EXPECT_TRUE(eng::Log::instance().lines().empty());
}

TEST_F(AudioTest, AVolumeOutsideZeroToOneIsALoadError) {
    std::vector<std::string> errors;
    EXPECT_FALSE(load(json::array({sourceObject("M", {{"volume", 1.5}})}), &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/volume: must be between 0 and 1"), std::string::npos) << errors[0];
}

// An engine with the audio classes registered but no AudioSystem added: the scene still loads, and
// play() and playOneShot() return without effect instead of needing a system to be there.
TEST(AudioWithoutSystem, SourcesPlayNothing) {
    eng::Engine engine;
    eng::registerAudioClasses();
    std::vector<std::string> errors;
    nlohmann::json scene = {
        {"objects",
         {{{"name", "M"}, {"components", {{{"class", "AudioSource"}, {"clip", "click"}}}}}}}};
    ASSERT_TRUE(engine.loadSceneData(scene, "t.json", 0, errors));
    auto* s = engine.world().findByName("M")->get<eng::AudioSource>();
    s->play();
    s->playOneShot("click", 1);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
