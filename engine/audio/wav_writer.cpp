#include "engine/audio/wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace eng {

namespace {
void put(std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}
}  // namespace

bool writeWav16(const std::string& path, const AudioClip& clip, std::string& error) {
    const auto channels = static_cast<std::uint32_t>(std::max(1, clip.channels));
    const auto rate = static_cast<std::uint32_t>(clip.rate);
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    put(out, "RIFF");
    put(out, 36 + dataBytes, 4);
    put(out, "WAVE");
    put(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * channels * 2, 4);
    put(out, channels * 2, 2);
    put(out, 16, 2);
    put(out, "data");
    put(out, dataBytes, 4);
    for (float s : clip.samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF, 2);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace eng
