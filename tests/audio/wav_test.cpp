// WAV files: decoding the usual encodings, and a clear reason for each kind of bad file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clips.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/base/log.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the least significant byte first, the order RIFF uses: 3 in 4 bytes becomes 03 00 00 00.
// Callers ask for 2 or 4 bytes; more than 4 would shift a 32-bit value by its whole width, which
// is undefined.
void put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// The defaults make a valid file of two mono samples, so a test changes only what it is about.
// Tests name the fields with designated initializers, which must follow the order of declaration
// here.
struct WavLayout {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: the right one
    Bytes data = {0x00, 0x40, 0x00, 0xC0};
    bool withFmt = true;
    bool withData = true;
    std::uint32_t dataSizeExtra = 0;  // claims more data than there is
};

// The body is built first because the RIFF size in front of it counts all that follows that field,
// from "WAVE" to the last data byte.
Bytes makeWav(const WavLayout& s) {
    Bytes body;
    put(body, "WAVE");
    put(body, "LIST");  // a chunk the reader skips
    put(body, 3, 4);
    // The chunk's size says 3 but four bytes follow, since chunks start at even offsets. A reader
    // that skipped by the bare size would land on the pad byte and miss the next chunk.
    body.insert(body.end(), {'a', 'b', 'c', 0});  // odd size, padded
    if (s.withFmt) {
        put(body, "fmt ");
        put(body, 16, 4);
        put(body, s.format, 2);
        put(body, s.channels, 2);
        put(body, s.rate, 4);
        // One frame in bytes: 2 for 16-bit mono, 12 for six such channels. The byte rate is worked
        // out from the same number, so a blockAlign of 3 also changes it, to 24000 at 8000 Hz.
        int align = s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8;
        put(body, s.rate * static_cast<std::uint32_t>(align), 4);
        put(body, static_cast<std::uint32_t>(align), 2);
        put(body, s.bits, 2);
    }
    if (s.withData) {
        put(body, "data");
        // Only the stated size grows by dataSizeExtra: with 100 the header claims 104 bytes where
        // 4 follow. Odd data gets no pad byte, so the 8-bit case needs a reader that accepts its
        // absence at the end of the file.
        put(body, static_cast<std::uint32_t>(s.data.size()) + s.dataSizeExtra, 4);
        body.insert(body.end(), s.data.begin(), s.data.end());
    }
    Bytes file;
    put(file, "RIFF");
    put(file, static_cast<std::uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WavReader, Decodes16BitMono) {
    eng::AudioClip clip;
    std::string error;
    ASSERT_TRUE(eng::readWav(makeWav({}), clip, error)) << error;
    EXPECT_EQ(clip.rate, 8000);
    EXPECT_EQ(clip.channels, 1);
    ASSERT_EQ(clip.samples.size(), 2u);
    // Bytes 00 40 are 0x4000, and 16384 / 32768 is 0.5; 00 C0 is -16384 as a signed value, hence
    // -0.5.
    EXPECT_FLOAT_EQ(clip.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(clip.samples[1], -0.5f);
    EXPECT_FLOAT_EQ(clip.duration(), 2.0f / 8000.0f);
}

// Each row encodes the single value 0.5 in its own way, so one check fits them all. 8-bit WAV
// samples are unsigned around 128: 0xC0 is 192, and (192 - 128) / 128 is 0.5.
TEST(WavReader, DecodesEveryPcmWidthAndFloat) {
    float half = 0.5f;
    std::uint32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    struct Case {
        const char* what;
        std::uint16_t format, bits;
        Bytes data;
    } cases[] = {
        {"8-bit", 1, 8, {0xC0}},
        {"24-bit", 1, 24, {0x00, 0x00, 0x40}},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0x40}},
        {"float", 3, 32, {}},
    };
    // Fills the float row by its index, so that row has to stay fourth in the table.
    put(cases[3].data, halfBits, 4);
    for (const Case& c : cases) {
        WavLayout s;
        s.format = c.format;
        s.bits = c.bits;
        s.data = c.data;
        eng::AudioClip clip;
        std::string error;
        ASSERT_TRUE(eng::readWav(makeWav(s), clip, error)) << c.what << ": " << error;
        ASSERT_EQ(clip.samples.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(clip.samples[0], 0.5f) << c.what;
    }
}

TEST(WavReader, StereoKeepsInterleavedFrames) {
    WavLayout s;
    s.channels = 2;
    eng::AudioClip clip;
    std::string error;
    ASSERT_TRUE(eng::readWav(makeWav(s), clip, error)) << error;
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.frames(), 1u);
}

TEST(WavReader, BadFilesGiveAClearReason) {
    struct Case {
        const char* what;
        WavLayout layout;
        const char* reason;
    };
    // The six-channel row brings 12 bytes, one full frame, so that nothing but the channel count
    // is wrong.
    std::vector<Case> cases = {
        {"no fmt", {.withFmt = false}, "no fmt chunk"},
        {"no data", {.withData = false}, "no data chunk"},
        {"truncated", {.dataSizeExtra = 100}, "chunk 'data' runs past the end of the file"},
        {"empty data", {.data = {}}, "data chunk holds no samples"},
        {"compressed", {.format = 2}, "unsupported encoding 2 (PCM or float only)"},
        {"6 channels",
         {.channels = 6, .data = Bytes(12, 0)},
         "unsupported channel count 6 (mono or stereo only)"},
        {"12-bit", {.bits = 12}, "unsupported sample size of 12 bits"},
        {"rate 0", {.rate = 0}, "sample rate 0 is out of range"},
        {"block size", {.blockAlign = 3}, "block size 3 does not match 1 channels of 16 bits"},
    };
    for (const Case& c : cases) {
        eng::AudioClip clip;
        std::string error;
        EXPECT_FALSE(eng::readWav(makeWav(c.layout), clip, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
    // The first two are shorter than the 12 bytes of a RIFF/WAVE header, so the length has to be
    // checked before the tags are read; the third is long enough but has no tag.
    for (const Bytes& junk : {Bytes{}, Bytes{'R', 'I', 'F', 'F'}, Bytes(64, 0x7F)}) {
        eng::AudioClip clip;
        std::string error;
        EXPECT_FALSE(eng::readWav(junk, clip, error));
        EXPECT_EQ(error, "not a RIFF/WAVE file");
    }
}

class SoundsFolder : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("paperdoor_sounds_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind under the same name could still hold files that loadFolder would
        // pick up.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::Log::instance().clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& file, const Bytes& bytes) {
        std::ofstream out(dir / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir;
};

TEST_F(SoundsFolder, AWavReplacesTheSynthesizedClipOfItsName) {
    write("click.wav", makeWav({}));
    write("readme.txt", {'h', 'i'});
    eng::AudioClips clips;
    clips.loadBook(PAPERDOOR_ASSETS "/sounds/sounds.json");
    // Comes after the book, so the file's clip takes the place of the synthesized one; makeWav's
    // rate of 8000 tells them apart.
    clips.loadFolder(dir.string());
    ASSERT_NE(clips.find("click"), nullptr);
    EXPECT_EQ(clips.find("click")->rate, 8000);
    EXPECT_EQ(clips.find("click")->name, "click");
    EXPECT_NE(clips.find("poster"), nullptr);
    EXPECT_TRUE(eng::Log::instance().lines().empty());
}

TEST_F(SoundsFolder, ABadWavIsOneErrorLineAndPlaysNothing) {
    write("poster.wav", {'n', 'o', 'p', 'e'});
    eng::AudioClips clips;
    clips.loadBook(PAPERDOOR_ASSETS "/sounds/sounds.json");
    clips.loadFolder(dir.string());
    // The book has a poster, as the test above shows, yet the bad file does not fall back to it:
    // the name finds nothing and counts as failed.
    EXPECT_EQ(clips.find("poster"), nullptr);
    EXPECT_TRUE(clips.failed("poster"));
    const auto& lines = eng::Log::instance().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
    EXPECT_EQ(lines[0].text, (dir / "poster.wav").string() + ": not a RIFF/WAVE file");
}

TEST_F(SoundsFolder, AnUnreadableFileIsAnErrorLine) {
    eng::AudioClips clips;
    EXPECT_FALSE(clips.loadWav("ghost", (dir / "ghost.wav").string()));
    ASSERT_EQ(eng::Log::instance().lines().size(), 1u);
    EXPECT_EQ(eng::Log::instance().lines()[0].text,
              (dir / "ghost.wav").string() + ": No such file or directory");
    EXPECT_TRUE(clips.failed("ghost"));
}

// Unlike a missing file asked for by name, an absent folder leaves no log line.
TEST_F(SoundsFolder, AMissingFolderIsNoError) {
    eng::AudioClips clips;
    clips.loadFolder((dir / "absent").string());
    EXPECT_TRUE(clips.names().empty());
    EXPECT_TRUE(eng::Log::instance().lines().empty());
}

}  // namespace
