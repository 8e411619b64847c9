#pragma once
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// Names of the sounds the engine makes itself at start-up.
inline constexpr const char* kBuiltinClipNames[] = {"click", "redbutton", "poster", "menu_tune",
                                                    "level_tune"};

/// Synthesizes the built-in sounds (mono, `rate` Hz): a button click, the red-button press, the
/// poster pick-up chime and the two looping tunes (whole bars, silent at both ends).
std::vector<AudioClip> synthesizeBuiltinClips(int rate = 44100);

}  // namespace eng
