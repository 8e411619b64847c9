#pragma once
#include <cstdint>
#include <random>

namespace eng {

/// Seedable source of uniform random integers (runs repeat with the same seed).
class Random {
public:
    explicit Random(std::uint32_t seed = 12345) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    /// Uniform integer in [lo, hiExclusive); lo when the range is empty.
    int range(int lo, int hiExclusive) {
        if (hiExclusive <= lo + 1) return lo;
        std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
        return d(gen_);
    }

private:
    std::mt19937 gen_;
};

}  // namespace eng
