/*
 * Turns the bytes of a RIFF/WAVE file into float samples between -1 and 1. loadWavFile fetches the
 * bytes and hands them to readWav, which walks the chunks and remembers the format and where the
 * sample data lies. Decoding waits until the walk is over, so the two chunks may come in either
 * order. checkFormat must pass before the block size is used as a divisor, and the clip is left
 * untouched until every check has passed.
 */
#include "engine/audio/wav_reader.hpp"

#include <cstring>
#include <string>

#include "engine/base/file_read.hpp"

namespace eng {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Builds the value from the last byte down, so the result does not depend on the machine's byte
// order: bytes 44 AC give 0xAC44, or 44100. At most four bytes fit.
std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Needs `size` readable bytes at `p`. An extensible chunk shorter than 26 bytes keeps the code
// kExtensible, which checkFormat then refuses.
bool readFormat(const std::uint8_t* p, std::uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "fmt chunk is too short";
        return false;
    }
    f.code = static_cast<std::uint16_t>(le(p, 2));
    f.channels = static_cast<int>(le(p + 2, 2));
    f.rate = le(p + 4, 4);
    f.blockAlign = static_cast<int>(le(p + 12, 2));
    f.bits = static_cast<int>(le(p + 14, 2));
    // The extensible header names the real encoding in the first two bytes of its GUID.
    if (f.code == kExtensible && size >= 26) f.code = static_cast<std::uint16_t>(le(p + 24, 2));
    return true;
}

// A block size equal to channels times sample bytes (16-bit stereo: 2 * 16 / 8 = 4) means the
// samples are packed without gaps, which readWav counts on when it steps from one to the next.
bool checkFormat(const Format& f, std::string& error) {
    if (f.code != kPcm && f.code != kFloat) {
        error = "unsupported encoding " + std::to_string(f.code) + " (PCM or float only)";
    } else if (f.channels != 1 && f.channels != 2) {
        error =
            "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo only)";
    } else if (f.rate < 1000 || f.rate > 384000) {
        error = "sample rate " + std::to_string(f.rate) + " is out of range";
    } else if (f.code == kPcm ? (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
                              : f.bits != 32) {
        error = "unsupported sample size of " + std::to_string(f.bits) + " bits";
    } else if (f.blockAlign != f.channels * f.bits / 8) {
        error = "block size " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
    } else {
        return true;
    }
    return false;
}

float decodeSample(const std::uint8_t* p, const Format& f) {
    if (f.code == kFloat) {
        std::uint32_t bits = le(p, 4);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // NaN is unequal to itself and becomes silence; infinities are held at full scale.
        return v != v ? 0.0f : (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
    }
    switch (f.bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 255 gives about 0.992.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(le(p, 2))) / 32768.0f;
        case 24: {
            // Shifting up puts the 24-bit sign in bit 31, and shifting back copies it down: FF FF
            // FF becomes -1, not 16777215.
            auto v = static_cast<std::int32_t>(le(p, 3) << 8) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(le(p, 4))) / 2147483648.0f;
    }
}

}  // namespace

bool readWav(const std::vector<std::uint8_t>& bytes, AudioClip& clip, std::string& error) {
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= n) {
        std::string id(reinterpret_cast<const char*>(b + at), 4);
        std::uint32_t size = le(b + at + 4, 4);
        at += 8;
        // Compared by subtraction, as `at` is at most `n` here, while a sum could overflow where
        // size_t has 32 bits.
        if (size > n - at) {
            error = "chunk '" + id + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (!readFormat(b + at, size, format, error)) return false;
            haveFormat = true;
        } else if (id == "data") {
            data = b + at;
            dataSize = size;
        }
        at += size + (size & 1u);  // chunks are padded to an even length
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    if (!checkFormat(format, error)) return false;
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = dataSize / static_cast<std::uint32_t>(format.blockAlign);
    if (frames == 0) {
        error = "data chunk holds no samples";
        return false;
    }
    const int width = format.bits / 8;
    const std::size_t count = frames * static_cast<std::size_t>(format.channels);
    clip.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        clip.samples[i] = decodeSample(data + i * static_cast<std::size_t>(width), format);
    clip.rate = static_cast<int>(format.rate);
    clip.channels = format.channels;
    return true;
}

bool loadWavFile(const std::string& path, AudioClip& clip, std::string& error) {
    std::string text;
    if (!readWholeFile(path, kMaxSoundBytes, text, error)) return false;
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // Freed before decoding, so the file is not held twice while the samples are allocated.
    text.clear();
    text.shrink_to_fit();
    return readWav(bytes, clip, error);
}

}  // namespace eng
