#pragma once
// The powers of ten of every number conversion, in one place. As doubles:
// 10^r for r from 0 to 13 (all exact), and the coarse steps 10^(14q - 56)
// for q from 0 to 7; for e from 0 to 111, 10^(e - 56) is taken as the
// product of kPowersOfTen[e % 14] and kScalesByFourteen[e / 14]. As whole
// numbers: 10^r for r from 0 to 13.
#include <cstdint>

namespace vexlo::numbers {

inline constexpr double kPowersOfTen[14] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};

inline constexpr double kScalesByFourteen[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};

inline constexpr std::uint64_t kWholePowersOfTen[14] = {
    1ull,           10ull,           100ull,           1000ull,          10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,     1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull};

}  // namespace vexlo::numbers
