#pragma once
#include <cmath>

namespace eng {

/// 2D vector in world units (or pixels where a UI type says so).
struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

/// 3D vector; the game lives in the z = 0 plane, z only orders drawing.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

/// RGBA colour, each channel 0..1.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Colour a, Colour b) = default;
};

/// Moves `current` toward `target` by at most `maxDelta`.
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace eng
