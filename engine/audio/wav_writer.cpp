/*
 * Builds a whole WAV file in memory, a 44-byte header followed by little-endian samples, and
 * writes it out in one go. Both writers work out the data size first, because the header holds
 * sizes and comes before the samples; save then reports a failure to open, write or close.
 */
#include "engine/audio/wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {

namespace {
void put(std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// `tag` must have at least four characters; exactly four are copied, without a terminator.
void put(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}
}  // namespace

namespace {
bool save(const std::string& path, const std::vector<char>& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing flushes buffered bytes, so a full disk may show only here. The close stands first in
    // the condition so that it runs even after a failed write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

void header(std::vector<char>& out, const AudioClip& clip, std::uint32_t code, std::uint32_t width,
            std::uint32_t dataBytes) {
    const auto channels = static_cast<std::uint32_t>(std::max(1, clip.channels));
    const auto rate = static_cast<std::uint32_t>(clip.rate);
    put(out, "RIFF");
    // The RIFF size leaves out its own 8-byte start: 44 - 8 = 36, so 400 bytes of samples give
    // 436.
    put(out, 36 + dataBytes, 4);
    put(out, "WAVE");
    put(out, "fmt ");
    put(out, 16, 4);
    put(out, code, 2);
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * channels * width, 4);
    put(out, channels * width, 2);
    put(out, 8 * width, 2);
    put(out, "data");
    put(out, dataBytes, 4);
}
}  // namespace

bool writeWavFloat(const std::string& path, const AudioClip& clip, std::string& error) {
    const std::size_t n = clip.frames() * static_cast<std::size_t>(clip.channels);
    const auto dataBytes = static_cast<std::uint32_t>(n * 4);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    header(out, clip, 3, 4, dataBytes);  // IEEE floats
    for (std::size_t i = 0; i < n; ++i) {
        const float s = clip.sample(i);
        std::uint32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        put(out, bits, 4);
    }
    return save(path, out, error);
}

bool writeWav16(const std::string& path, const AudioClip& clip, std::string& error) {
    const std::size_t n = clip.frames() * static_cast<std::size_t>(clip.channels);
    const auto dataBytes = static_cast<std::uint32_t>(n * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    header(out, clip, 1, 2, dataBytes);  // PCM
    for (std::size_t i = 0; i < n; ++i) {
        // A clip without float samples has its packed ones written with no scaling. Floats are
        // clamped first so that the 16-bit cast cannot wrap: 1 gives 32767, 0.5 gives 16384 and -2
        // gives -32767.
        const long v = clip.samples.empty()
                           ? clip.packed[i]
                           : std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f);
        put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF, 2);
    }
    return save(path, out, error);
}

}  // namespace eng
