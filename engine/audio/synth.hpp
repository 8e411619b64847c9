#pragma once
#include <cstddef>
#include <vector>

namespace eng::synth {

/// Oscillator shapes; square and saw are band-limited so they stay soft on high notes.
enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// Loudness over a note's life: a linear rise, an exponential fall towards `sustain`, and a
/// linear fade over the last `release` seconds, so every note is silent at its end.
struct Envelope {
    float attack = 0.005f;  ///< seconds
    float decay = 0.1f;     ///< seconds: time constant of the fall to `sustain`
    float sustain = 0.6f;   ///< level 0..1
    float release = 0.03f;  ///< seconds, inside the note's length
};

/// One note of a sound.
struct Tone {
    Wave wave = Wave::Square;
    float start = 0;      ///< seconds from the clip's start
    float length = 0.1f;  ///< seconds
    float freq = 440;     ///< Hz at the start
    float freqEnd = 0;    ///< Hz at the end (glides exponentially); 0: no glide
    float gain = 0.3f;
    float duty = 0.5f;  ///< square only: the high part of a cycle, 0..1
    Envelope env;
    float pan = 0;           ///< -1 left .. 1 right
    float lowpass = 0;       ///< Hz, a gentle two-pole low-pass; 0: none
    float highpass = 0;      ///< Hz, a gentle two-pole high-pass; 0: none
    float vibratoHz = 0;     ///< pitch wobble per second
    float vibratoDepth = 0;  ///< semitones, reached after `vibratoDelay`
    float vibratoDelay = 0;  ///< seconds
    float detune = 0;        ///< cents: a second oscillator this far above, for width; 0: none
    float send = 0;          ///< 0..1 of the note that also goes to the echo
};

/// A stereo echo: each side repeats after its own delay, each repeat `feedback` as loud and a
/// little duller than the one before.
struct Echo {
    float left = 0;  ///< seconds; 0 on both sides: no echo
    float right = 0;
    float feedback = 0.3f;
    float mix = 0.3f;         ///< level of the echoes in the result
    float lowpass = 3000.0f;  ///< Hz, on each repeat
};

/// Mixes the tones into `frames` stereo frames (interleaved) at `rate` Hz. With `loop`, sound
/// that runs past the end comes back in at the start (the clip repeats without a seam), and
/// the echo runs on around the loop too. Identical notes are rendered once.
std::vector<float> renderStereo(const std::vector<Tone>& tones, std::size_t frames, int rate,
                                bool loop, const Echo& echo = {});

/// Takes any constant offset out of interleaved samples: a loop loses its mean (which keeps its
/// seam whole); a one-shot goes through a gentle high-pass and ends on zero.
void removeDc(std::vector<float>& samples, int channels, int rate, bool loop);

/// Frequency in Hz of a MIDI note number (69 is A4, 440 Hz); fractions bend between notes.
float midiHz(float note);

}  // namespace eng::synth
