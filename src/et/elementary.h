#pragma once
// The elementary functions of the ET terms, the library's own: binary64
// additions, subtractions, multiplications, divisions and comparisons, plus
// std::sqrt and exact scalings, so every IEEE 754 machine gives the same
// bits (C libraries differ in the last bit now and then, glibc even between
// processors with and without fused multiply-add). Each works in
// double-double arithmetic (some 100 bits) and rounds once at the end: the
// result is within 1 ulp, and nearly always the correctly rounded one.

namespace vexlo::et {

// e^x; overflow gives +inf, a NaN gives a NaN.
double exponential(double x) noexcept;
// ln x; ln 0 is -inf, a negative x or a NaN gives a NaN.
double logarithm(double x) noexcept;
// x^y for x >= 0 (what the terms raise: a pressure ratio, a water content
// over a sine); a negative x gives a NaN, x^0 and 1^y are 1, else a NaN
// in gives a NaN.
double power(double x, double y) noexcept;
// sin x and cos x, within 1 ulp for |x| <= 1e6 (the terms meet a few tens
// at most); an infinite x or a NaN gives a NaN.
double sine(double x) noexcept;
double cosine(double x) noexcept;
// asin x on [-1, 1]; outside it, or for a NaN, a NaN.
double arcSine(double x) noexcept;

}  // namespace vexlo::et
