// The random source draws the same numbers from a seed on every build: the generator's words
// are the standard's, and the mapping onto a range is our own, not the standard library's.
#include "engine/base/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

std::vector<int> draws(std::uint32_t seed, int lo, int hi, int n) {
    eng::Random r(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.range(lo, hi));
    return out;
}

// The numbers themselves (a level's reset draws range(0, 3) from seed 12345): whatever the
// build or its library, these come out.
TEST(Random, TheSameNumbersOnEveryBuild) {
    EXPECT_EQ(draws(12345, 0, 3, 8), (std::vector<int>{2, 2, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(draws(99, -5, 1000, 6), (std::vector<int>{670, 721, 485, 831, 824, 732}));
    EXPECT_EQ(draws(1, INT_MIN, INT_MAX, 4),
              (std::vector<int>{-356387804, 2135392490, 946286475, 1857819719}));
    EXPECT_EQ(draws(5, 7, 8, 3), (std::vector<int>{7, 7, 7}));  // one value: no draw
    EXPECT_EQ(draws(5, 7, 7, 1), (std::vector<int>{7}));        // empty: lo
}

TEST(Random, EveryValueOfARangeComesUpAlike) {
    eng::Random r(3);
    std::vector<int> seen(7);
    for (int i = 0; i < 70000; ++i) {
        int v = r.range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        ++seen[v + 3];
    }
    for (int n : seen) EXPECT_NEAR(n, 10000, 400);
}

#if defined(__GLIBCXX__)
// On the desktop's library the draws are the ones its own distribution made before, so the
// desktop's recordings keep their numbers.
TEST(Random, KeepsTheDesktopLibrarysDraws) {
    for (std::uint32_t seed : {1u, 12345u, 4000000000u})
        for (auto [lo, hi] :
             {std::pair{0, 3}, {0, 2}, {-5, 1000}, {0, 1 << 30}, {INT_MIN, INT_MAX}}) {
            eng::Random ours(seed);
            std::mt19937 gen(seed);
            std::uniform_int_distribution<int> d(lo, hi - 1);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(ours.range(lo, hi), d(gen)) << seed << " " << lo;
        }
}
#endif

}  // namespace
