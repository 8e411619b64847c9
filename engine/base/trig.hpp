#pragma once
// Sine, cosine and arc tangent of floats that give the same bits on every build.
//
// The C libraries' own functions are accurate but not alike: the desktop's and the browser's
// sinf and cosf differ in the last bit for about one angle in seventy (13, 19 and 22 degrees
// among them), so a session recorded in the browser would drift from its replay on the
// desktop. These use only additions, multiplications, divisions and square roots of doubles,
// which every IEEE machine rounds alike (the build turns off fused multiply-adds), and round
// once to float at the end: within one unit in the last place of the exact value, and almost
// always the nearest float. The game's transforms and Box2D (compiled from source with these in
// place of the C library's, engine/physics/box2d.hpp) both use them.
namespace eng::trig {

float sin(float radians);
float cos(float radians);
/// Both at once, as cheaply as one.
void sincos(float radians, float& s, float& c);
/// The angle of (x, y) in (-pi, pi], with the C library's answers for zeros and infinities.
float atan2(float y, float x);

}  // namespace eng::trig
