// The game's own sine, cosine and arc tangent of floats, computed in double and rounded once, so
// that every build computes the same floats: glibc's and musl's sinf, cosf and atan2f differ in the
// last bit for some arguments, and a quake amplifies one bit into another city.
#pragma once

namespace host {

float floatSin(float x);
float floatCos(float x);
// Both at once, as floatSin and floatCos give them, for the price of one.
void floatSinCos(float x, float& sine, float& cosine);
float floatAtan2(float y, float x);

}  // namespace host
