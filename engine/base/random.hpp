#pragma once
#include <cstdint>
#include <random>

namespace eng {

/// Seedable source of uniform random integers (runs repeat with the same seed, on every build:
/// a recording made in the browser replays on the desktop).
class Random {
public:
    explicit Random(std::uint32_t seed = 12345) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    /// Uniform integer in [lo, hiExclusive); lo when the range is empty.
    int range(int lo, int hiExclusive) {
        if (hiExclusive <= lo + 1) return lo;
        const auto n = static_cast<std::uint32_t>(static_cast<std::int64_t>(hiExclusive) - lo);
        return static_cast<int>(lo + static_cast<std::int64_t>(below(n)));
    }

private:
    // Uniform in [0, n), n > 0, by multiplying a 32-bit draw and rejecting the few low parts
    // that would favour some results (Lemire, "Fast random integer generation in an interval",
    // 2019). Our own, not std::uniform_int_distribution: the generator's words are the same in
    // every standard library, but each library maps them onto a range its own way. This is the
    // mapping the desktop's library uses, so the desktop's sessions keep their draws.
    std::uint32_t below(std::uint32_t n) {
        std::uint64_t m = word() * n;
        auto low = static_cast<std::uint32_t>(m);
        if (low < n) {
            const std::uint32_t threshold = (0u - n) % n;
            while (low < threshold) {
                m = word() * n;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }
    std::uint64_t word() { return static_cast<std::uint32_t>(gen_()); }

    std::mt19937 gen_;
};

}  // namespace eng
