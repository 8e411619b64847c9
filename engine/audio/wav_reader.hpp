#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// Reads a RIFF/WAVE file held in memory (PCM 8/16/24/32-bit or 32-bit float, 1 or 2
/// channels) into `clip`. False with a one-line reason in `error` when it is malformed.
bool readWav(const std::vector<std::uint8_t>& bytes, AudioClip& clip, std::string& error);

/// Reads a WAV file; false with the reason (unreadable or malformed) in `error`.
bool loadWavFile(const std::string& path, AudioClip& clip, std::string& error);

}  // namespace eng
