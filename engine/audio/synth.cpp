#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smooths the jump of a square wave around phase 0 (t in cycles, dt = cycle per sample).
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// sin(2 pi p) for p in [0, 1), a polynomial well inside 16-bit precision and much cheaper.
double sineCycle(double p) {
    double t = p < 0.5 ? p : p - 1.0;  // -0.5..0.5, same sine
    if (t > 0.25)
        t = 0.5 - t;
    else if (t < -0.25)
        t = -0.5 - t;
    const double x = kTwoPi * t, x2 = x * x;
    return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72))));
}

// One oscillator per note; the shape is a template argument so each note's loop is tight.
template <Wave W>
class Oscillator {
  public:
    explicit Oscillator(const Tone& t)
        : duty_(std::clamp(static_cast<double>(t.duty), 0.05, 0.95)), offset_(2 * duty_ - 1) {}

    double next(double dt) {
        double v;
        if constexpr (W == Wave::Square) {
            v = phase_ < duty_ ? 1.0 : -1.0;
            v += polyBlep(phase_, dt);
            double fall = phase_ + 1.0 - duty_;
            v -= polyBlep(fall >= 1.0 ? fall - 1.0 : fall, dt);
            v -= offset_;  // a narrow pulse averages above zero: centre it
        } else if constexpr (W == Wave::Triangle) {
            // Shifted a quarter cycle so the wave starts at zero.
            double q = phase_ + 0.75;
            v = 4.0 * std::abs((q >= 1.0 ? q - 1.0 : q) - 0.5) - 1.0;
        } else if constexpr (W == Wave::Sine) {
            v = sineCycle(phase_);
        } else {
            seed_ ^= seed_ << 13;
            seed_ ^= seed_ >> 17;
            seed_ ^= seed_ << 5;
            double white = static_cast<double>(seed_) / 2147483648.0 - 1.0;
            low_ += 0.25 * (white - low_);  // a soft rustle rather than a hiss
            v = low_;
        }
        phase_ += dt;  // dt stays below half a cycle per sample
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    double duty_;
    double offset_;
    double phase_ = 0;
    std::uint32_t seed_ = 0x9E3779B9u;
    double low_ = 0;
};

template <Wave W>
void addTone(std::vector<float>& out, const Tone& t, int rate) {
    const auto first = static_cast<std::int64_t>(std::lround(t.start * rate));
    const auto count = static_cast<std::int64_t>(std::lround(t.length * rate));
    if (count <= 1 || t.freq <= 0) return;
    const double attack = std::max(1.0, static_cast<double>(t.env.attack) * rate);
    const double perAttack = 1.0 / attack;
    const double perRelease = 1.0 / std::max(1.0, static_cast<double>(t.env.release) * rate);
    const double fallStep = std::exp(-1.0 / std::max(1.0, static_cast<double>(t.env.decay) * rate));
    const double sustain = t.env.sustain;
    const double endHz = t.freqEnd > 0 ? t.freqEnd : t.freq;
    const double glide = std::pow(endHz / t.freq, 1.0 / static_cast<double>(count));
    Oscillator<W> osc(t);
    double dt = std::min(0.5, static_cast<double>(t.freq) / rate);  // at most Nyquist
    double fall = 1.0;
    const auto size = static_cast<std::int64_t>(out.size());
    const std::int64_t last = std::min(count, size - first);
    for (std::int64_t i = 0; i < last; ++i) {
        const double di = static_cast<double>(i);
        double level;
        if (di < attack) {
            level = di * perAttack;
        } else {
            level = sustain + (1.0 - sustain) * fall;
            fall *= fallStep;
        }
        level *= std::min(1.0, static_cast<double>(count - 1 - i) * perRelease);
        double v = osc.next(dt) * level * t.gain;
        if (glide != 1.0) dt = std::min(0.5, dt * glide);
        if (first + i >= 0) out[static_cast<std::size_t>(first + i)] += static_cast<float>(v);
    }
}

void addTone(std::vector<float>& out, const Tone& t, int rate) {
    switch (t.wave) {
        case Wave::Square:
            addTone<Wave::Square>(out, t, rate);
            break;
        case Wave::Triangle:
            addTone<Wave::Triangle>(out, t, rate);
            break;
        case Wave::Sine:
            addTone<Wave::Sine>(out, t, rate);
            break;
        case Wave::Noise:
            addTone<Wave::Noise>(out, t, rate);
            break;
    }
}

}  // namespace

std::vector<float> render(const std::vector<Tone>& tones, float seconds, int rate, float peak) {
    std::vector<float> out(static_cast<std::size_t>(std::max(0L, std::lround(seconds * rate))),
                           0.0f);
    for (const Tone& t : tones) addTone(out, t, rate);
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    if (loudest > peak) {
        float k = peak / loudest;
        for (float& s : out) s *= k;
    }
    return out;
}

void removeDc(std::vector<float>& samples, int channels, int rate, bool loop) {
    if (channels <= 0 || samples.empty()) return;
    const auto step = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / step;
    for (std::size_t c = 0; c < step; ++c) {
        if (loop) {
            // A loop has no start or end: taking its mean out keeps the seam whole.
            double sum = 0;
            for (std::size_t i = c; i < samples.size(); i += step) sum += samples[i];
            const auto mean = static_cast<float>(sum / static_cast<double>(frames));
            for (std::size_t i = c; i < samples.size(); i += step) samples[i] -= mean;
            continue;
        }
        // A one-pole high-pass at 10 Hz, well under anything heard.
        const double r = 1.0 - 6.283185307179586 * 10.0 / rate;
        double x1 = 0, y1 = 0;
        for (std::size_t i = c; i < samples.size(); i += step) {
            const double y = samples[i] - x1 + r * y1;
            x1 = samples[i];
            y1 = y;
            samples[i] = static_cast<float>(y);
        }
    }
    if (loop) return;
    // The filter's own tail would end the clip off zero: close it over the last 3 ms.
    const std::size_t tail = std::min(frames, static_cast<std::size_t>(rate * 3 / 1000) + 1);
    for (std::size_t f = 0; f < tail; ++f) {
        const float k = static_cast<float>(f) / static_cast<float>(tail);
        for (std::size_t c = 0; c < step; ++c) samples[(frames - 1 - f) * step + c] *= k;
    }
}

float midiHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

float addLine(std::vector<Tone>& out, const std::vector<Step>& steps, float bpm, const Tone& voice,
              float legato) {
    const float beat = 60.0f / bpm;
    float at = 0;
    for (const Step& s : steps) {
        if (s.note != kRest) {
            Tone t = voice;
            t.start = voice.start + at * beat;
            t.length = s.beats * beat * legato;
            t.freq = midiHz(s.note);
            t.freqEnd = 0;
            out.push_back(t);
        }
        at += s.beats;
    }
    return at;
}

}  // namespace eng::synth
