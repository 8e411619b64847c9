#include "engine/base/trig.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace eng::trig {

namespace {

constexpr double kPi = 3.141592653589793116;
constexpr double kHalfPi = 1.570796326794896558;
constexpr double kTwoPi = 6.283185307179586232;
constexpr double kTwoOverPi = 0.6366197723675813824;
// pi/2 in two parts: the first has 33 significant bits, so n times it is exact for the n
// reached below (|n| < 2^20), and the rounding left is the second part's.
constexpr double kHalfPiHi = 1.5707963267341256142;   // 0x1.921fb544p+0
constexpr double kHalfPiLo = 6.0771005065061922e-11;  // pi/2 - kHalfPiHi

// Taylor series on |r| <= pi/4 (a little more after rounding): the first term left out is
// below 1e-16 of the result, far under a float's last place.
double sinSeries(double r) {
    double z = r * r;
    double p = -1.0 / 1307674368000.0;  // -1/15!
    p = p * z + 1.0 / 6227020800.0;     // 1/13!
    p = p * z - 1.0 / 39916800.0;       // -1/11!
    p = p * z + 1.0 / 362880.0;         // 1/9!
    p = p * z - 1.0 / 5040.0;           // -1/7!
    p = p * z + 1.0 / 120.0;            // 1/5!
    p = p * z - 1.0 / 6.0;              // -1/3!
    return r + r * z * p;
}

double cosSeries(double r) {
    double z = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * z - 1.0 / 87178291200.0;    // -1/14!
    p = p * z + 1.0 / 479001600.0;      // 1/12!
    p = p * z - 1.0 / 3628800.0;        // -1/10!
    p = p * z + 1.0 / 40320.0;          // 1/8!
    p = p * z - 1.0 / 720.0;            // -1/6!
    p = p * z + 1.0 / 24.0;             // 1/4!
    p = p * z - 0.5;
    return 1.0 + z * p;
}

// x = n pi/2 + r with |r| about pi/4 at most; the quarter turn n modulo 4.
int reduce(double x, double& r) {
    // Far out (no angle the game makes), first a whole number of turns off: exact as fmod is,
    // though 2 pi in a double is not.
    if (std::fabs(x) > 1e5) x = std::fmod(x, kTwoPi);
    double n = std::floor(x * kTwoOverPi + 0.5);
    r = (x - n * kHalfPiHi) - n * kHalfPiLo;
    return static_cast<int>(static_cast<std::int64_t>(n) & 3);
}

// atan on [0, 1]: twice halved by atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))) to |u| <= 0.2,
// then its series to u^25.
double atanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    double z = t * t;
    double p = 1.0 / 25.0;
    for (int k = 23; k >= 1; k -= 2) p = 1.0 / k - p * z;
    return 4.0 * t * p;
}

}  // namespace

void sincos(float radians, float& s, float& c) {
    if (!std::isfinite(radians)) {
        s = c = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (radians == 0) {  // keeps the sign of a zero, as sin does
        s = radians, c = 1;
        return;
    }
    double r;
    int q = reduce(radians, r);
    double sr = sinSeries(r), cr = cosSeries(r);
    switch (q) {
        case 0: s = static_cast<float>(sr), c = static_cast<float>(cr); break;
        case 1: s = static_cast<float>(cr), c = static_cast<float>(-sr); break;
        case 2: s = static_cast<float>(-sr), c = static_cast<float>(-cr); break;
        default: s = static_cast<float>(-cr), c = static_cast<float>(sr); break;
    }
}

float sin(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    if (radians == 0) return radians;
    double r;
    switch (reduce(radians, r)) {
        case 0: return static_cast<float>(sinSeries(r));
        case 1: return static_cast<float>(cosSeries(r));
        case 2: return static_cast<float>(-sinSeries(r));
        default: return static_cast<float>(-cosSeries(r));
    }
}

float cos(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    if (radians == 0) return 1;  // the angle of nearly every body and object
    double r;
    switch (reduce(radians, r)) {
        case 0: return static_cast<float>(cosSeries(r));
        case 1: return static_cast<float>(-sinSeries(r));
        case 2: return static_cast<float>(-cosSeries(r));
        default: return static_cast<float>(sinSeries(r));
    }
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const double sy = std::signbit(y) ? -1.0 : 1.0;
    if (y == 0) return std::signbit(x) ? static_cast<float>(sy * kPi) : y;
    if (std::isinf(x)) {
        if (std::isinf(y)) return static_cast<float>(sy * (x > 0 ? kPi / 4 : 3 * kPi / 4));
        return x > 0 ? (y < 0 ? -0.0f : 0.0f) : static_cast<float>(sy * kPi);
    }
    if (x == 0 || std::isinf(y)) return static_cast<float>(sy * kHalfPi);
    double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    double a = ay > ax ? kHalfPi - atanUnit(ax / ay) : atanUnit(ay / ax);
    if (x < 0) a = kPi - a;
    return static_cast<float>(sy * a);
}

}  // namespace eng::trig
