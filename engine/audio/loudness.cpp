#include "engine/audio/loudness.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace eng::loudness {

namespace {

constexpr double kPi = 3.141592653589793;
// Serves both as the lowest value reported and as the first gate; since the gate's test is strict,
// a block held at this floor does not pass it.
constexpr double kSilence = -70.0;

// A second-order filter with its coefficients already divided by a0. It remembers the last two
// inputs and outputs, so each channel needs its own, run in frame order.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first; otherwise x2 and y2 would receive the new sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of the K-weighting curve for `rate`: a high shelf (+4 dB above about 1.7 kHz,
// the head's effect) and a high-pass near 38 Hz.
Biquad shelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the frequency warping of the digital filter, keeping the corner at
    // f0 whatever the rate.
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // The first three coefficients sum to zero, so a constant offset adds no lasting power.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The K-weighted power, summed over channels and over each `chunk` frames, with `pad` silent
// frames before and after the sound; a last part shorter than a chunk is left out. Kept by the
// chunk, not the frame: a tune of 40 s is 14 MB as doubles a frame, a few kB as chunks.
std::vector<double> chunkPower(const std::vector<float>& samples, int channels, int rate,
                               std::size_t pad, std::size_t chunk) {
    const auto step = static_cast<std::size_t>(std::max(1, channels));
    const std::size_t frames = samples.size() / step;
    std::vector<double> power((frames + 2 * pad) / chunk, 0.0);
    std::vector<Biquad> a(step, shelf(rate)), b(step, highPass(rate));
    const std::size_t used = power.size() * chunk;
    for (std::size_t f = 0; f < used; ++f) {
        const bool sound = f >= pad && f < pad + frames;
        double p = 0;
        for (std::size_t c = 0; c < step; ++c) {
            const double y = b[c](a[c](sound ? samples[(f - pad) * step + c] : 0.0));
            p += y * y;
        }
        power[f / chunk] += p;
    }
    return power;
}

double lufs(double meanPower) {
    return meanPower > 0 ? std::max(kSilence, -0.691 + 10.0 * std::log10(meanPower)) : kSilence;
}

// Mean power of each window of `window` frames, one every `hop` frames, from the sound's power
// in chunks of a length both are whole multiples of.
std::vector<double> blocks(const std::vector<float>& samples, int channels, int rate,
                           std::size_t pad, std::size_t window, std::size_t hop) {
    std::vector<double> out;
    if (window == 0 || hop == 0) return out;
    const std::size_t chunk = std::gcd(window, hop);
    const std::vector<double> power = chunkPower(samples, channels, rate, pad, chunk);
    const std::size_t w = window / chunk, h = hop / chunk;
    if (power.size() < w) return out;
    std::vector<double> sum(power.size() + 1, 0.0);
    for (std::size_t i = 0; i < power.size(); ++i) sum[i + 1] = sum[i] + power[i];
    for (std::size_t at = 0; at + w <= power.size(); at += h)
        out.push_back((sum[at + w] - sum[at]) / static_cast<double>(window));
    return out;
}

}  // namespace

double integrated(const std::vector<float>& samples, int channels, int rate) {
    const auto window = static_cast<std::size_t>(rate * 4 / 10);
    const std::vector<double> b = blocks(samples, channels, rate, 0, window, window / 4);
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : b)
            if (lufs(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    const double ungated = gatedMean(kSilence);
    if (ungated <= 0) return kSilence;
    return lufs(gatedMean(lufs(ungated) - 10.0));
}

double momentaryMax(const std::vector<float>& samples, int channels, int rate) {
    const auto window = static_cast<std::size_t>(rate * 4 / 10);
    const std::vector<double> b =
        blocks(samples, channels, rate, window, window, static_cast<std::size_t>(rate / 100));
    double most = 0;
    for (double p : b) most = std::max(most, p);
    return lufs(most);
}

float samplePeak(const std::vector<float>& samples) {
    float most = 0;
    for (float s : samples) most = std::max(most, std::abs(s));
    return most;
}

}  // namespace eng::loudness
