#pragma once
#include <vector>

namespace eng::loudness {

/// Loudness of interleaved samples in LUFS, K-weighted and gated as broadcasters measure it
/// (400 ms blocks, 75 % overlap, absolute gate -70, relative gate -10 LU); -70 for silence.
double integrated(const std::vector<float>& samples, int channels, int rate);

/// The loudest 400 ms of the sound (silence assumed around it), in LUFS: how loud a short
/// effect is heard; -70 for silence.
double momentaryMax(const std::vector<float>& samples, int channels, int rate);

/// The largest sample, as a magnitude.
float samplePeak(const std::vector<float>& samples);

}  // namespace eng::loudness
