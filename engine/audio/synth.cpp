#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace eng::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smooths the jump of a square or saw wave around phase 0 (t in cycles, dt = cycle per sample).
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

// One oscillator; the shape is a template argument so each note's loop is tight.
template <Wave W>
class Oscillator {
public:
    Oscillator(double duty, std::uint32_t seed)
        : duty_(std::clamp(duty, 0.05, 0.95)), offset_(2 * duty_ - 1), seed_(seed | 1u) {}

    double next(double dt) {
        double v;
        if constexpr (W == Wave::Square) {
            v = phase_ < duty_ ? 1.0 : -1.0;
            v += polyBlep(phase_, dt);
            double fall = phase_ + 1.0 - duty_;
            v -= polyBlep(fall >= 1.0 ? fall - 1.0 : fall, dt);
            v -= offset_;  // a narrow pulse averages above zero: centre it
        } else if constexpr (W == Wave::Saw) {
            v = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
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
            v = static_cast<double>(seed_) / 2147483648.0 - 1.0;
        }
        phase_ += dt;  // dt stays below half a cycle per sample
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

private:
    double duty_;
    double offset_;
    std::uint32_t seed_;
    double phase_ = 0;
};

// A two-pole low-pass (Butterworth, by the bilinear transform).
class LowPass {
public:
    LowPass(double hz, int rate) {
        const double k = std::tan(3.141592653589793 * std::min(hz, 0.45 * rate) / rate);
        const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
        b0_ = k * k * norm;
        a1_ = 2.0 * (k * k - 1.0) * norm;
        a2_ = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
    }
    double operator()(double x) {
        const double y = b0_ * (x + 2.0 * x1_ + x2_) - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    double b0_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

template <Wave W>
std::vector<float> renderNote(const Tone& t, std::int64_t count, int rate) {
    const double attack = std::max(1.0, static_cast<double>(t.env.attack) * rate);
    const double perAttack = 1.0 / attack;
    const double perRelease = 1.0 / std::max(1.0, static_cast<double>(t.env.release) * rate);
    const double fallStep = std::exp(-1.0 / std::max(1.0, static_cast<double>(t.env.decay) * rate));
    const double sustain = t.env.sustain;
    const double endHz = t.freqEnd > 0 ? t.freqEnd : t.freq;
    const double glide = std::pow(endHz / t.freq, 1.0 / static_cast<double>(count));
    const auto seed = static_cast<std::uint32_t>(t.freq * 977.0f) ^ 0x9E3779B9u;
    Oscillator<W> osc(t.duty, seed);
    Oscillator<W> twin(t.duty, seed * 2654435761u);
    const bool twinOn = t.detune != 0 && W != Wave::Noise;
    const double twinRatio = std::pow(2.0, t.detune / 1200.0);
    const double mainGain = twinOn ? 0.6 : 1.0;
    LowPass lowpass(t.lowpass > 0 ? t.lowpass : 1.0f, rate);
    const double hpR = t.highpass > 0 ? 1.0 - kTwoPi * t.highpass / rate : 0.0;
    double hpX = 0, hpY = 0, hpX2 = 0, hpY2 = 0;
    const double vibStep = static_cast<double>(t.vibratoHz) / rate;
    const double vibDelay = static_cast<double>(t.vibratoDelay) * rate;
    double vibPhase = 0;
    std::vector<float> out;
    double hz = t.freq;
    double fall = 1.0;
    // With no sustain a note is silent (under -90 dB) long before its end: stop rendering there.
    if (sustain <= 0) {
        const double heard = attack + 10.5 * std::max(1.0, static_cast<double>(t.env.decay) * rate);
        count = std::min(count, static_cast<std::int64_t>(heard) + 1);
    }
    out.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const double di = static_cast<double>(i);
        double level;
        if (di < attack) {
            level = di * perAttack;
        } else {
            level = sustain + (1.0 - sustain) * fall;
            fall *= fallStep;
        }
        level *= std::min(1.0, static_cast<double>(count - 1 - i) * perRelease);
        double bend = 1.0;
        if (t.vibratoDepth != 0 && di > vibDelay) {
            const double depth = t.vibratoDepth * std::min(1.0, (di - vibDelay) / (0.2 * rate));
            bend = 1.0 + depth * 0.0578 * sineCycle(vibPhase);  // ~2^(depth/12) for small depths
            vibPhase += vibStep;
            if (vibPhase >= 1.0) vibPhase -= 1.0;
        }
        const double dt = std::min(0.45, hz * bend / rate);
        double v = osc.next(dt) * mainGain;
        if (twinOn) v += 0.6 * twin.next(std::min(0.45, dt * twinRatio));
        if (t.lowpass > 0) v = lowpass(v);
        if (hpR > 0) {  // two one-pole stages: 12 dB an octave, so a hat keeps out of the bass
            const double y = v - hpX + hpR * hpY;
            hpX = v;
            hpY = y;
            const double z = y - hpX2 + hpR * hpY2;
            hpX2 = y;
            hpY2 = z;
            v = z;
        }
        out.push_back(static_cast<float>(v * level * t.gain));
        hz *= glide;
    }
    return out;
}

std::vector<float> renderNote(const Tone& t, std::int64_t count, int rate) {
    switch (t.wave) {
        case Wave::Sine: return renderNote<Wave::Sine>(t, count, rate);
        case Wave::Triangle: return renderNote<Wave::Triangle>(t, count, rate);
        case Wave::Square: return renderNote<Wave::Square>(t, count, rate);
        case Wave::Saw: return renderNote<Wave::Saw>(t, count, rate);
        case Wave::Noise: return renderNote<Wave::Noise>(t, count, rate);
    }
    return {};
}

// Everything that makes a note sound as it does, except where and on which side it sounds.
auto soundOf(const Tone& t, std::int64_t count) {
    return std::make_tuple(static_cast<int>(t.wave), count, t.freq, t.freqEnd, t.gain, t.duty,
                           t.env.attack, t.env.decay, t.env.sustain, t.env.release, t.lowpass,
                           t.highpass, t.vibratoHz, t.vibratoDepth, t.vibratoDelay, t.detune);
}

// Adds `mono` into stereo `out` from frame `first`, wrapping around when `loop`.
void mixIn(std::vector<float>& out, std::size_t frames, const std::vector<float>& mono,
           std::int64_t first, float left, float right, bool loop) {
    const auto total = static_cast<std::int64_t>(frames);
    if (total == 0) return;
    std::int64_t at = loop ? ((first % total) + total) % total : first;
    std::size_t i = 0;
    if (at < 0) i = static_cast<std::size_t>(-at), at = 0;  // only a one-shot starts early
    while (i < mono.size()) {
        if (at >= total) {
            if (!loop) return;
            at = 0;
        }
        const std::size_t run = std::min(mono.size() - i, static_cast<std::size_t>(total - at));
        float* o = out.data() + static_cast<std::size_t>(at) * 2;
        const float* m = mono.data() + i;
        for (std::size_t k = 0; k < run; ++k) {
            o[2 * k] += m[k] * left;
            o[2 * k + 1] += m[k] * right;
        }
        i += run;
        at += static_cast<std::int64_t>(run);
    }
}

// Turns `sound` (what the tones send to the echo) into the echo of it, in place: each frame is
// read before it is written, and a loop's priming only reads.
void echoInPlace(std::vector<float>& sound, std::size_t frames, int rate, bool loop,
                 const Echo& e) {
    const std::size_t delay[2] = {std::max<std::size_t>(1, std::lround(e.left * rate)),
                                  std::max<std::size_t>(1, std::lround(e.right * rate))};
    for (int c = 0; c < 2; ++c) {
        // A loop first runs its last seconds through the echo, so the echo is already ringing
        // where the loop starts again (by then older repeats have died away).
        const std::size_t d = delay[c];
        const std::size_t primed = loop ? std::min(frames, static_cast<std::size_t>(rate) * 4) : 0;
        std::vector<float> line(d, 0.0f);
        LowPass dull(e.lowpass, rate);
        std::size_t head = 0;
        for (std::size_t n = 0; n < primed + frames; ++n) {
            const std::size_t f = n < primed ? frames - primed + n : n - primed;
            float& at = sound[f * 2 + static_cast<std::size_t>(c)];
            const float echoed = line[head];
            line[head] = static_cast<float>(dull(at + echoed * e.feedback));
            if (++head == d) head = 0;
            if (n >= primed) at = echoed * e.mix;
        }
    }
}

}  // namespace

std::vector<float> renderStereo(const std::vector<Tone>& tones, std::size_t frames, int rate,
                                bool loop, const Echo& echo) {
    // One buffer: with an echo it first takes what the tones send, becomes its echo, and then
    // takes the tones themselves (a tune is 14 MB a buffer).
    std::vector<float> out(frames * 2, 0.0f);
    const bool echoOn = echo.left > 0 || echo.right > 0;
    std::map<decltype(soundOf(Tone{}, 0)), std::vector<float>> rendered;
    auto each = [&](auto&& mix) {
        for (const Tone& t : tones) {
            const auto count = static_cast<std::int64_t>(std::lround(t.length * rate));
            if (count <= 1 || t.freq <= 0) continue;
            auto key = soundOf(t, count);
            auto it = rendered.find(key);
            if (it == rendered.end()) it = rendered.emplace(key, renderNote(t, count, rate)).first;
            // Equal loudness across the field, each side at full level in the middle.
            const double angle = (std::clamp(t.pan, -1.0f, 1.0f) + 1.0) * kTwoPi / 8;
            const auto left = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
            const auto right = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
            const auto first = static_cast<std::int64_t>(std::lround(t.start * rate));
            mix(t, it->second, first, left, right);
        }
    };
    if (echoOn) {
        each([&](const Tone& t, const std::vector<float>& note, std::int64_t first, float l,
                 float r) {
            if (t.send > 0) mixIn(out, frames, note, first, l * t.send, r * t.send, loop);
        });
        echoInPlace(out, frames, rate, loop, echo);
    }
    each([&](const Tone&, const std::vector<float>& note, std::int64_t first, float l, float r) {
        mixIn(out, frames, note, first, l, r, loop);
    });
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
        const double r = 1.0 - kTwoPi * 10.0 / rate;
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
    // What the cut-off tail leaves is taken out as one slow swell, silent at both ends.
    if (frames < 3) return;
    std::vector<double> swell(frames);
    double swellSum = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        swell[f] =
            0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(f) / static_cast<double>(frames - 1));
        swellSum += swell[f];
    }
    for (std::size_t c = 0; c < step; ++c) {
        double sum = 0;
        for (std::size_t f = 0; f < frames; ++f) sum += samples[f * step + c];
        const double k = sum / swellSum;
        for (std::size_t f = 0; f < frames; ++f)
            samples[f * step + c] -= static_cast<float>(k * swell[f]);
    }
}

float midiHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

}  // namespace eng::synth
