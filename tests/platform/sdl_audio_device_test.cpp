// The sound device on SDL's dummy audio driver: no sound, but SDL's sound thread asking the
// game's mixer for every buffer.
#include "engine/platform/sdl/sdl_audio_device.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/platform/headless/headless_platform.hpp"

namespace {

// A windowless platform whose sound device is the desktop's.
class MixerPlatform : public eng::HeadlessPlatform {
public:
    std::unique_ptr<eng::AudioBackend> openAudioDevice(std::string& error) override {
        return eng::SdlAudioDevice::open(error);
    }
};

// A tenth of a second of a constant level. The sample count covers all channels together: 22050 Hz
// with 2 channels gives 22050 * 2 / 10 = 4410 floats.
std::shared_ptr<const eng::AudioClip> clip(int rate, int channels) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "tone";
    c->rate = rate;
    c->channels = channels;
    c->samples.assign(static_cast<std::size_t>(rate * channels / 10), 0.1f);
    return c;
}

class SdlAudio : public testing::Test {
protected:
    void SetUp() override {
        // Set before the device is opened, because SDL picks its driver by this variable when
        // audio starts; the last argument replaces a value already there.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = eng::SdlAudioDevice::open(error);
        // Skipping in SetUp also keeps the test body from running, so the tests can use backend
        // without a null check.
        if (!backend) GTEST_SKIP() << "no dummy audio device: " << error;
    }
    std::string error;
    std::unique_ptr<eng::SdlAudioDevice> backend;
};

// Looping voices never end by themselves, so what is checked here does not depend on timing.
TEST_F(SdlAudio, ManyVoicesOverlapAndClipsOfOtherRatesAndLayoutsPlay) {
    std::vector<eng::VoiceId> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(backend->start(clip(44100, 1), 0.5f, true));
    for (auto [rate, channels] : {std::pair{22050, 2}, std::pair{48000, 1}, std::pair{8000, 2}})
        voices.push_back(backend->start(clip(rate, channels), 1.0f, true));
    for (eng::VoiceId v : voices) {
        // 0 is the id that stands for no voice, as the empty clip's test shows.
        ASSERT_NE(v, 0u);
        EXPECT_TRUE(backend->playing(v));
    }
    backend->stop(voices[3]);
    EXPECT_FALSE(backend->playing(voices[3]));
    EXPECT_TRUE(backend->playing(voices[4]));
    // 40 voices of one kind and 3 of other rates or layouts make 43; one was stopped.
    EXPECT_EQ(backend->sounding(), 42);
}

TEST_F(SdlAudio, AnEmptyClipPlaysNothing) {
    auto empty = std::make_shared<eng::AudioClip>();
    EXPECT_EQ(backend->start(empty, 1.0f, false), 0u);
}

TEST(AudioSystemDevice, NoDeviceFallsBackToSilentWithOneInfoLine) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before the variable is changed, since setenv may invalidate the text that getenv
    // returned. After that, old only tells whether the variable was set at all.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    eng::Log::instance().clear();
    {
        eng::Engine engine;
        eng::AudioSystem audio{engine};
        MixerPlatform platform;
        EXPECT_FALSE(audio.openDevice(platform));
        EXPECT_NE(audio.silentBackend(), nullptr);
        const auto& lines = eng::Log::instance().lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, eng::LogLevel::Info);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the reason in the brackets free.
        EXPECT_EQ(lines[0].text.rfind("audio: no sound device (", 0), 0u) << lines[0].text;
    }
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

// The window opens the device after its first picture: the menu music already playing goes on.
TEST(AudioSystemDevice, OpeningTheDeviceLaterCarriesTheLoopingMusicOver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Done before the scene is loaded, as its data names AudioSource by text.
    eng::registerAudioClasses();
    eng::EngineConfig config;
    config.assets = PAPERDOOR_ASSETS;  // the game's sound book makes the menu tune
    eng::Engine engine(config);
    eng::AudioSystem audio{engine};
    MixerPlatform platform;
    engine.addSystem(&audio);
    std::vector<std::string> errors;
    nlohmann::json objs = {
        {{"name", "Music"},
         {"components", {{{"class", "AudioSource"}, {"clip", "menu_tune"}, {"loop", true}}}}},
        {{"name", "Click"},
         {"components", {{{"class", "AudioSource"}, {"clip", "click"}, {"playOnAwake", true}}}}}};
    ASSERT_TRUE(engine.loadSceneData({{"objects", objs}}, "t.json", 0, errors));
    // This frame runs on the silent backend, so the music is already playing when the device is
    // opened.
    engine.frame(1.0f / 60);
    auto& music = *engine.world().findByName("Music")->get<eng::AudioSource>();
    ASSERT_TRUE(music.isPlaying());
    if (!audio.openDevice(platform)) GTEST_SKIP() << "no dummy audio device";
    // No silent backend any more: the real device has taken its place.
    EXPECT_EQ(audio.silentBackend(), nullptr);
    engine.frame(1.0f / 60);
    EXPECT_TRUE(music.isPlaying());
    // The click does not loop, so unlike the music it must not be playing after the switch.
    EXPECT_FALSE(engine.world().findByName("Click")->get<eng::AudioSource>()->isPlaying());
    EXPECT_TRUE(audio.openDevice(platform));  // a second call keeps the device
    // audio is declared after engine and so destroyed before it; taking it out first leaves the
    // engine no pointer to a dead system.
    engine.removeSystem(&audio);
}

}  // namespace
