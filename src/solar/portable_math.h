#pragma once
// Sine, cosine and arc tangent of a binary32 argument, rounded to binary32,
// by binary64 arithmetic alone: no library function, no fused multiply-add,
// so every IEEE 754 machine gives the same bits (WebAssembly's C library,
// for one, may differ from glibc in the last binary64 bit, and so now and
// then in the binary32 one). Each result equals (float)glibc(double(x)) for
// every argument the daily computation can hand it, proven over every
// binary32 (tests/solar/exhaustive/portable_math_proof_test.cpp).
//
// Each function takes a quick route, a polynomial in binary64 kept when no
// binary32 rounding boundary lies near it, else a careful one: the same
// function in double-double arithmetic (some 100 bits), rounded first to
// binary64 and then to binary32, as a correctly rounded library's result
// would be.
#include <cstdint>

namespace vexlo::solar {

// sin(x) and cos(x) for |x| < 823000, the arguments sineCosineAccepts lets
// through; any other argument gives an unspecified value.
float portableSine(float x);
float portableCosine(float x);
// atan(x) for every x; a NaN gives itself back, made quiet.
float portableArctangent(float x);

namespace portable {

// The quick route's binary32 result, and whether it is surely the rounding
// of the true value.
struct Quick {
  float value;
  bool sure;
};

Quick quickSine(float x);
Quick quickCosine(float x);
Quick quickArctangent(float x);
float carefulSine(float x);
float carefulCosine(float x);
float carefulArctangent(float x);

}  // namespace portable
}  // namespace vexlo::solar
