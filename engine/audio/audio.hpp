#pragma once
#include "engine/audio/audio_clips.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/silent_backend.hpp"

namespace eng {

/// Registers the audio layer's behaviour classes (AudioSource).
void registerAudioClasses();

}  // namespace eng
