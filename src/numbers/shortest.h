#pragma once
// The shortest decimal that reads back as the same single, laid out as
// std::to_chars lays it out without a precision (%f or %e, whichever is
// shorter, %f on a tie): 10.726008f gives "10.726008", 1e-05f "1e-05",
// -0.0f "-0". Any correct decimal reader gives back the very bits.
namespace vexlo::numbers {

// The room `out` must have.
inline constexpr int kShortestRoom = 32;

// Writes a finite value at `out` and returns the end of what it wrote. (The
// same writer is number_format.h's writeSingle, which also takes the values
// that are not finite.)
char* writeShortest(char* out, float value);

}  // namespace vexlo::numbers
