// Sounds of a sound book are made when first wanted, or ahead on a thread of their own while a
// window opens: either way the same samples, and music never waits on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clips.hpp"
#include "engine/audio/sound_book.hpp"
#include "engine/base/platform.hpp"
#include "tests/audio/audio_fixture.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Small and quick to make: two effects (one in three pitches), one that cannot be made, a tune.
const char* const kBook = R"({
  "instruments": {
    "tone": {"wave": "square", "gain": 0.3, "decay": 0.05, "sustain": 0.5, "lowpass": 3000},
    "soft": {"wave": "triangle", "gain": 0.3, "attack": 0.01, "release": 0.05, "echo": 0.3}
  },
  "effects": {
    "beep": {"peak": -6, "notes": [{"instrument": "tone", "note": "A5", "length": 0.05}]},
    "hop": {"loudness": -12, "variants": [0, 2, -2],
            "notes": [{"instrument": "tone", "note": "C5", "to": "G5", "length": 0.08}]},
    "broken": {"notes": [{"instrument": "nobody", "note": "C5"}]}
  },
  "tunes": {
    "ditty": {"bpm": 240, "bars": 2, "loudness": -16, "chords": "C:4 G:4",
              "echo": {"left": 0.1, "right": 0.15},
              "parts": [{"instrument": "soft", "notes": "C5:1 E5:1 G5:2 D5:2 B4:2"},
                        {"instrument": "soft", "arpeggio": "0 1 2 1", "step": 0.5, "octave": 3}]}
  }
})";

class SoundBookClips : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("paperdoor-ahead-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sounds");
        std::ofstream(dir / "sounds" / "sounds.json") << kBook;
        eng::Log::instance().clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string book() const { return (dir / "sounds" / "sounds.json").string(); }
    static std::vector<std::string> errorLines() {
        std::vector<std::string> out;
        for (const auto& l : eng::Log::instance().lines())
            if (l.level == eng::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    fs::path dir;
};

TEST_F(SoundBookClips, NamesAreKnownAtOnceAndEachSoundIsMadeWhenAskedFor) {
    eng::AudioClips clips;
    clips.loadBook(book());
    EXPECT_EQ(clips.names(),
              (std::vector<std::string>{"beep", "broken", "ditty", "hop-1", "hop-2", "hop-3"}));
    for (const char* n : {"beep", "hop-1", "ditty", "broken"}) EXPECT_TRUE(clips.pending(n)) << n;

    // The variants of an effect are made together; nothing else is.
    ASSERT_NE(clips.find("hop-2"), nullptr);
    EXPECT_FALSE(clips.pending("hop-1"));
    EXPECT_FALSE(clips.pending("hop-3"));
    EXPECT_TRUE(clips.pending("beep"));
    EXPECT_TRUE(clips.pending("ditty"));
    EXPECT_TRUE(errorLines().empty());

    // An entry's own fault shows when it is made, as one error line; its name plays nothing.
    EXPECT_EQ(clips.find("broken"), nullptr);
    EXPECT_EQ(errorLines(),
              std::vector<std::string>{book() + ":/effects/broken/notes/0/instrument: no "
                                                "instrument named 'nobody'"});
    EXPECT_EQ(clips.find("broken"), nullptr);
    EXPECT_EQ(errorLines().size(), 1u);
    EXPECT_FALSE(clips.pending("broken"));

    const auto ditty = clips.find("ditty");
    ASSERT_NE(ditty, nullptr);
    EXPECT_TRUE(ditty->loops);
    EXPECT_NEAR(ditty->duration(), 2.0f, 1e-3f);  // 8 beats at 240 bpm
}

TEST_F(SoundBookClips, ABookOfTheWrongShapeIsAProblemAtOnce) {
    std::ofstream(dir / "sounds" / "sounds.json") << R"({"effects": [], "tunes": {}})";
    eng::AudioClips clips;
    clips.loadBook(book());
    EXPECT_TRUE(clips.names().empty());
    EXPECT_EQ(errorLines(), std::vector<std::string>{book() + ":/effects: expected an object"});
}

// The thread only changes when a sound is made, never what it is.
TEST_F(SoundBookClips, MadeAheadOrWhenAskedForTheSamplesAreTheSame) {
    std::vector<std::string> problems;
    auto whole = eng::readSoundBook(book(), problems);
    ASSERT_TRUE(whole);
    const std::vector<eng::AudioClip> reference = eng::buildSoundBook(*whole, book(), problems);

    eng::AudioClips ahead, asked;
    ahead.loadBook(book());
    asked.loadBook(book());
    ahead.hurry("ditty");
    ASSERT_TRUE(ahead.makeAhead());
    EXPECT_TRUE(ahead.makeAhead());       // already under way
    EXPECT_TRUE(ahead.pending("ditty"));  // made or not, it is filed when asked for
    EXPECT_FALSE(asked.makingAhead("ditty"));
    ASSERT_EQ(reference.size(), 5u);
    for (const eng::AudioClip& want : reference) {
        for (eng::AudioClips* clips : {&ahead, &asked}) {
            auto got = clips->find(want.name);
            ASSERT_NE(got, nullptr) << want.name;
            eng::AudioClip kept = want;  // as the game keeps it: a long one in 16 bits
            if (kept.duration() > eng::AudioClips::kCompactSeconds) kept.pack();
            EXPECT_EQ(got->samples, kept.samples) << want.name;
            EXPECT_EQ(got->packed, kept.packed) << want.name;
            EXPECT_EQ(got->loops, want.loops) << want.name;
        }
    }
    EXPECT_FALSE(ahead.makingAhead("ditty"));
}

TEST_F(SoundBookClips, AWavAddedWhileItsSoundIsMadeAheadKeepsItsName) {
    eng::AudioClips clips;
    clips.loadBook(book());
    ASSERT_TRUE(clips.makeAhead());
    clips.add(testClip("ditty", 0.5f));
    auto got = clips.find("ditty");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->rate, 1000);
    EXPECT_NE(clips.find("beep"), nullptr);
}

// Where there are no threads, the sounds are made one at a time, the hurried first.
TEST_F(SoundBookClips, MakeNextMakesTheHurriedSoundFirstThenTheRest) {
    eng::AudioClips clips;
    clips.loadBook(book());
    clips.hurry("ditty");
    ASSERT_TRUE(clips.makeNext());
    EXPECT_FALSE(clips.pending("ditty"));
    EXPECT_TRUE(clips.pending("beep"));
    int more = 0;
    while (clips.makeNext()) ++more;
    EXPECT_EQ(more, 3);  // beep, broken, hop (its three variants at once)
    for (const std::string& n : clips.names()) EXPECT_FALSE(clips.pending(n)) << n;
    EXPECT_EQ(errorLines().size(), 1u);  // broken
}

// A platform whose "sound device" records what it plays.
class RecordingPlatform : public eng::Platform {
public:
    Events pollEvents() override { return Events::Run; }
    float frameSeconds() override { return 1.0f / 60; }
    void present() override {}
    std::unique_ptr<eng::AudioBackend> openAudioDevice(std::string&) override {
        auto made = std::make_unique<eng::SilentBackend>();
        device = made.get();
        return made;
    }
    bool openLink(const std::string&) override { return false; }
    eng::SilentBackend* device = nullptr;
};

class MusicBeforeItsSound : public SoundBookClips {
protected:
    void SetUp() override {
        SoundBookClips::SetUp();
        eng::registerAudioClasses();
        eng::EngineConfig config;
        config.assets = dir.string();
        engine = std::make_unique<eng::Engine>(config);
        audio = std::make_unique<eng::AudioSystem>(*engine);
        engine->addSystem(audio.get());
    }
    void TearDown() override {
        engine->removeSystem(audio.get());
        audio.reset();
        engine.reset();
        SoundBookClips::TearDown();
    }
    void loadMusic() {
        std::vector<std::string> errors;
        json objs = {
            {{"name", "Music"},
             {"components", {{{"class", "AudioSource"}, {"clip", "ditty"}, {"loop", true}}}}}};
        ASSERT_TRUE(engine->loadSceneData({{"objects", objs}}, "t.json", 0, errors));
    }
    eng::AudioSource& music() {
        return *engine->world().findByName("Music")->get<eng::AudioSource>();
    }
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::AudioSystem> audio;
};

// Nothing is heard in a silent run, so its music is never made at all.
TEST_F(MusicBeforeItsSound, ASilentRunPlaysItsMusicWithoutMakingIt) {
    loadMusic();
    for (int i = 0; i < 10; ++i) engine->frame(1.0f / 60);
    EXPECT_TRUE(music().isPlaying());
    ASSERT_EQ(audio->silentBackend()->played().size(), 1u);
    EXPECT_EQ(audio->silentBackend()->played()[0].clip, "ditty");
    EXPECT_TRUE(audio->silentBackend()->played()[0].loop);
    EXPECT_TRUE(audio->clips().pending("ditty"));
    // An effect is made when played, and plays for its real length.
    music().playOneShot("beep", 1);
    EXPECT_FALSE(audio->clips().pending("beep"));
    engine->frame(0.04f);
    EXPECT_EQ(audio->silentBackend()->sounding().size(), 2u);
    engine->frame(0.02f);
    EXPECT_EQ(audio->silentBackend()->sounding().size(), 1u);
}

// The window's case: the sounds are made ahead while it opens; the music the menu started is
// heard, with its fade-in, as soon as its sound is made, and plays on meanwhile.
TEST_F(MusicBeforeItsSound, OnTheDeviceMusicStartsOnceItsSoundIsMade) {
    audio->makeAhead();
    loadMusic();
    engine->frame(1.0f / 60);
    RecordingPlatform platform;
    ASSERT_TRUE(audio->openDevice(platform));
    ASSERT_NE(platform.device, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform.device->played().empty() && std::chrono::steady_clock::now() < until) {
        EXPECT_TRUE(music().isPlaying());
        engine->frame(1.0f / 60);
    }
    ASSERT_EQ(platform.device->played().size(), 1u);
    const eng::PlayedClip& p = platform.device->played()[0];
    EXPECT_EQ(p.clip, "ditty");
    EXPECT_TRUE(p.loop);
    EXPECT_FLOAT_EQ(p.fade, 0.25f);
    EXPECT_FALSE(audio->clips().pending("ditty"));
    EXPECT_TRUE(music().isPlaying());
    // Stopped, it is gone from the device too.
    music().stop();
    EXPECT_TRUE(platform.device->sounding().empty());
}

// No click is lost: an effect wanted while the thread is busy (with the music or with that very
// effect) or before it starts is on the device in the same call, made here or waited for.
TEST_F(MusicBeforeItsSound, AnEffectWantedBeforeItIsMadeIsHeardAtOnce) {
    struct Case {
        const char* name;
        bool aheadFirst;  // the thread runs before the scene's music asks for its tune
    };
    for (const Case& c : {Case{"beep", true}, Case{"hop-2", true}, Case{"beep", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        RecordingPlatform platform;
        ASSERT_TRUE(audio->openDevice(platform));
        if (c.aheadFirst) audio->makeAhead();
        loadMusic();
        if (!c.aheadFirst) audio->makeAhead();
        music().playOneShot(c.name, 1);
        ASSERT_FALSE(platform.device->played().empty());
        EXPECT_EQ(platform.device->played().back().clip, c.name);
        EXPECT_FALSE(platform.device->played().back().loop);
        EXPECT_FALSE(audio->clips().pending(c.name));
    }
}

// Stopped before its sound is made, the music never starts; stopped after, it is gone.
TEST_F(MusicBeforeItsSound, MusicStoppedWhileItWaitsNeverStarts) {
    RecordingPlatform platform;
    ASSERT_TRUE(audio->openDevice(platform));
    audio->makeAhead();
    loadMusic();
    music().stop();
    EXPECT_FALSE(music().isPlaying());
    audio->clips().find("ditty");
    for (int i = 0; i < 3; ++i) engine->frame(1.0f / 60);
    EXPECT_TRUE(platform.device->sounding().empty());
    EXPECT_FALSE(music().isPlaying());
}

}  // namespace
