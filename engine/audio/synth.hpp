#pragma once
#include <vector>

namespace eng::synth {

/// Oscillator shapes; the square is band-limited so it stays soft on high notes.
enum class Wave { Square, Triangle, Sine, Noise };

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
};

/// Mixes the tones into `seconds` of mono samples at `rate` Hz; scaled down when the loudest
/// sample passes `peak`, so the result never clips.
std::vector<float> render(const std::vector<Tone>& tones, float seconds, int rate,
                          float peak = 0.9f);

/// Takes any constant offset out of interleaved samples: a loop loses its mean (which keeps its
/// seam whole); a one-shot goes through a gentle high-pass and ends on zero.
void removeDc(std::vector<float>& samples, int channels, int rate, bool loop);

/// Frequency in Hz of a MIDI note number (69 is A4, 440 Hz).
float midiHz(int note);

constexpr int kRest = -1;
/// One step of a melody line: a MIDI note (or kRest) lasting `beats`.
struct Step {
    int note;
    float beats;
};

/// Appends a melody line as tones shaped like `voice`, from beat 0 at `bpm`; each note sounds
/// for `legato` of its step. Returns the line's length in beats.
float addLine(std::vector<Tone>& out, const std::vector<Step>& steps, float bpm, const Tone& voice,
              float legato = 0.9f);

}  // namespace eng::synth
