#pragma once
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// Writes the clip as a 16-bit PCM WAV file at its own rate and channel count (samples past
/// full scale are held at it). False with the reason in `error` when the file cannot be written.
bool writeWav16(const std::string& path, const AudioClip& clip, std::string& error);

/// Writes the clip as 32-bit float WAV, every sample exactly as it is.
bool writeWavFloat(const std::string& path, const AudioClip& clip, std::string& error);

}  // namespace eng
