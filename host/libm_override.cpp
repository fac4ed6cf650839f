// The game's float functions take the C library's place in the whole program: Box2D's rotations
// call sinf, cosf and sincosf (and atan2f) from inside the library, and so compute the same floats
// in every build. No math header here: glibc's declares these names `noexcept` and musl's does not,
// so no one definition would match both.
#include "host/float_math.h"

extern "C" {

float sinf(float x) {
  return host::floatSin(x);
}

float cosf(float x) {
  return host::floatCos(x);
}

void sincosf(float x, float* sine, float* cosine) {
  host::floatSinCos(x, *sine, *cosine);
}

float atan2f(float y, float x) {
  return host::floatAtan2(y, x);
}

}  // extern "C"
