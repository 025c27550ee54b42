// The refused calls' diagnostics, met through the library's guarded
// elementary functions as the daily computation calls them: each refusal is
// raised as the report run raises it, and the computation goes on with the
// library's quiet NaN when the run does.
#include "run/refused_calls.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "solar/elementary.h"
#include "support/recorded_diagnostics.h"

namespace vexlo::run {
namespace {

// The refusal handler that sine, cosine and squareRoot receive. In the default mode
// endRunOnRejection throws RunEnd, so the return is reached only in the ignore mode, where the
// corrective result becomes the guarded function's value.
float raiseRefusal(GuardedFunction function, float argument) {
  endRunOnRejection({function, 1, argument});
  return solar::correctiveResult();
}

float sine(float x) { return solar::sine(x, raiseRefusal); }
float cosine(float x) { return solar::cosine(x, raiseRefusal); }
// Takes no refusal handler, because no argument is refused, infinities and NaNs included.
float arctangent(float x) { return solar::arctangent(x); }
float squareRoot(float x) { return solar::squareRoot(x, raiseRefusal); }

using diagnostics::Request;

// Results are compared as bit patterns because float equality treats +0.0 and -0.0 as equal and a
// NaN as unequal even to itself.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float fromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

constexpr std::uint32_t kQuietNaN = 0x7FC00000u;
constexpr float kInf = std::numeric_limits<float>::infinity();

using testing_support::observed;

using ElementaryTest = testing_support::RecordedDiagnostics;

using Function = float (*)(float);

struct Call {
  // Printed in failure messages, since a function pointer says nothing readable about which
  // function was called.
  const char* name;
  Function function;
  float argument;
};

// Shows the argument's bits next to its decimal form, so that NaNs with different payloads and
// neighbouring singles can be told apart. The stream is set back to decimal for whatever is
// printed next.
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.name << "(" << c.argument << " = 0x" << std::hex << bits(c.argument) << std::dec
             << ")";
}

// --- Accepted arguments: exact results, no diagnostic. ---

struct AcceptedCase {
  Call call;
  std::uint32_t expected;
};

std::ostream& operator<<(std::ostream& out, const AcceptedCase& c) { return out << c.call; }

class AcceptedArgument : public ElementaryTest, public testing::WithParamInterface<AcceptedCase> {};

// The bit comparison makes the sign of zero count: squareRoot(-0.0f) must give 0x00000000, whereas
// the IEEE square root of -0.0 is -0.0.
TEST_P(AcceptedArgument, GivesTheSingleResultWithoutDiagnostic) {
  const AcceptedCase& c = GetParam();
  const float result = c.call.function(c.call.argument);
  EXPECT_EQ(bits(result), c.expected) << "got " << result;
  EXPECT_TRUE(observed().empty());
  EXPECT_EQ(diagnostics::exitStatus(), 0);
}

// Singles between 524288 and 1048576 are 0.0625 apart, so 822999.9375 is the last one below
// 823000, the first magnitude that the rejected cases list.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, AcceptedArgument,
    testing::Values(
        AcceptedCase{{"sine", sine, 1.0f}, 0x3F576AA4u},
        AcceptedCase{{"cosine", cosine, 1.0f}, bits(0.54030228f)},
        AcceptedCase{{"arctangent", arctangent, 1.0f}, 0x3F490FDBu},
        AcceptedCase{{"squareRoot", squareRoot, 2.0f}, 0x3FB504F3u},
        AcceptedCase{{"squareRoot", squareRoot, 0.25f}, bits(0.5f)},
        // The largest accepted magnitude, either sign.
        AcceptedCase{{"sine", sine, 822999.9375f}, bits(static_cast<float>(std::sin(822999.9375)))},
        AcceptedCase{{"sine", sine, -822999.9375f},
                     bits(static_cast<float>(std::sin(-822999.9375)))},
        AcceptedCase{{"cosine", cosine, -822999.9375f},
                     bits(static_cast<float>(std::cos(822999.9375)))},
        AcceptedCase{{"sine", sine, 0.0f}, bits(0.0f)},
        AcceptedCase{{"sine", sine, -0.0f}, bits(-0.0f)},
        AcceptedCase{{"cosine", cosine, -0.0f}, bits(1.0f)},
        AcceptedCase{{"sine", sine, fromBits(1u)}, 1u},  // smallest subnormal: sin x = x
        // Zero and NaN give +0.0 silently.
        AcceptedCase{{"squareRoot", squareRoot, 0.0f}, 0u},
        AcceptedCase{{"squareRoot", squareRoot, -0.0f}, 0u},
        AcceptedCase{{"squareRoot", squareRoot, fromBits(kQuietNaN)}, 0u},
        AcceptedCase{{"squareRoot", squareRoot, fromBits(0xFFC00000u)}, 0u},
        AcceptedCase{{"squareRoot", squareRoot, fromBits(0x7F800001u)}, 0u},
        AcceptedCase{{"squareRoot", squareRoot, kInf}, bits(kInf)},
        AcceptedCase{{"squareRoot", squareRoot, fromBits(1u)}, bits(std::sqrt(fromBits(1u)))},
        AcceptedCase{{"squareRoot", squareRoot, std::numeric_limits<float>::max()},
                     bits(std::sqrt(std::numeric_limits<float>::max()))},
        // Arctangent takes everything.
        AcceptedCase{{"arctangent", arctangent, kInf}, 0x3FC90FDBu},
        AcceptedCase{{"arctangent", arctangent, -kInf}, 0xBFC90FDBu},
        AcceptedCase{{"arctangent", arctangent, 1.0e30f}, 0x3FC90FDBu},
        AcceptedCase{{"arctangent", arctangent, -0.0f}, bits(-0.0f)}));

TEST_F(ElementaryTest, SineOfTheLargestAcceptedArgumentIsComputed) {
  // Checks against a literal instead of the std::sin that the table above relies on. Singles near
  // 0.05 are about 3.7e-9 apart, so the tolerance admits a neighbouring single but not one two
  // steps away.
  EXPECT_NEAR(sine(822999.9375f), -0.051608797f, 5e-9f);
  EXPECT_TRUE(observed().empty());
}

TEST_F(ElementaryTest, ArctangentPassesANaNThrough) {
  // Only NaN-ness is checked, not the bits: 0x7FA00000 is a signalling NaN, and arithmetic on it
  // may set its quiet bit.
  for (std::uint32_t nan : {kQuietNaN, 0xFFC00000u, 0x7FA00000u}) {
    EXPECT_TRUE(std::isnan(arctangent(fromBits(nan)))) << std::hex << nan;
  }
  EXPECT_TRUE(observed().empty());
}

// --- Rejected arguments. ---

struct RejectedCase {
  Call call;
  // The plain number, compared through numberOf: 202 for a sine or cosine argument, 226 for a
  // square root argument.
  int diagnostic;
};

std::ostream& operator<<(std::ostream& out, const RejectedCase& c) { return out << c.call; }

class RejectedArgument : public ElementaryTest, public testing::WithParamInterface<RejectedCase> {};

// The request carries the argument bit for bit and the run ends.
TEST_P(RejectedArgument, RaisesItsDiagnosticWithTheArgument) {
  const RejectedCase& c = GetParam();
  // Without the ignore mode the handler throws, so the guarded function never returns a value
  // here.
  EXPECT_THROW(c.call.function(c.call.argument), diagnostics::RunEnd);
  ASSERT_EQ(observed().size(), 1u);
  const Request& request = observed().front();
  EXPECT_EQ(numberOf(request.number), c.diagnostic);
  ASSERT_EQ(request.parameters.size(), 1u);
  EXPECT_EQ(request.parameters[0].kind, diagnostics::Parameter::Kind::real);
  // Compared as bits because some of the cases are NaNs, for which a float comparison would fail
  // even when the argument was carried unchanged.
  EXPECT_EQ(bits(request.parameters[0].real), bits(c.call.argument));
  EXPECT_FALSE(request.record.has_value());
  EXPECT_EQ(diagnostics::exitStatus(), 8);
}

// In the ignore mode the quiet NaN comes back, whatever the argument was.
TEST_P(RejectedArgument, GivesTheQuietNaNInIgnoreMode) {
  const RejectedCase& c = GetParam();
  // Must come before the call: the mode decides whether the handler throws or returns.
  useSettings(true);
  // If the call did throw, this zero would stay in place and the comparison with the quiet NaN
  // would fail as well.
  float result = 0.0f;
  EXPECT_NO_THROW(result = c.call.function(c.call.argument));
  EXPECT_EQ(bits(result), kQuietNaN);
  ASSERT_EQ(observed().size(), 1u);
  EXPECT_EQ(numberOf(observed().front().number), c.diagnostic);
  EXPECT_EQ(diagnostics::exitStatus(), 0);
}

// The cases sit right at the edges. For sine and cosine the limit 823000 itself is refused, and so
// are NaNs, which a plain "magnitude >= limit" test would let through. For the square root the
// negative number closest to zero is refused, while -0.0 and NaNs are among the accepted cases.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RejectedArgument,
    testing::Values(RejectedCase{{"sine", sine, 823000.0f}, 202},
                    RejectedCase{{"cosine", cosine, 823000.0f}, 202},
                    RejectedCase{{"sine", sine, -823000.0f}, 202},
                    RejectedCase{{"cosine", cosine, -823000.0f}, 202},
                    RejectedCase{{"sine", sine, 1.0e6f}, 202},
                    RejectedCase{{"cosine", cosine, -1.0e6f}, 202},
                    RejectedCase{{"sine", sine, std::numeric_limits<float>::max()}, 202},
                    RejectedCase{{"sine", sine, kInf}, 202},
                    RejectedCase{{"cosine", cosine, -kInf}, 202},
                    RejectedCase{{"sine", sine, fromBits(kQuietNaN)}, 202},
                    RejectedCase{{"cosine", cosine, fromBits(0xFFC00001u)}, 202},
                    RejectedCase{{"sine", sine, fromBits(0x7F800001u)}, 202},  // signalling NaN
                    RejectedCase{{"squareRoot", squareRoot, -0.25f}, 226},
                    RejectedCase{{"squareRoot", squareRoot, -fromBits(1u)}, 226},
                    RejectedCase{{"squareRoot", squareRoot, -kInf}, 226}));

TEST_F(ElementaryTest, SineOfOneMillionCarriesTheExactBits) {
  EXPECT_THROW(sine(1.0e6f), diagnostics::RunEnd);
  ASSERT_EQ(observed().size(), 1u);
  // One million is exactly representable as a single: 0xF4240 shifted left by 4 bits gives the
  // significand 0xF42400, and the exponent 19 is stored as 146.
  EXPECT_EQ(bits(observed().front().parameters.at(0).real), 0x49742400u);
}

TEST_F(ElementaryTest, SquareRootOfMinusAQuarterIsNotAHalfInIgnoreMode) {
  useSettings(true);
  // The square root of the magnitude would be exactly 0.5, a plausible value that could hide the
  // refusal.
  EXPECT_EQ(bits(squareRoot(-0.25f)), kQuietNaN);
}

// --- Agreement with a reference computed in extended precision. ---

// The single nearest to the reference; `tie` is set when the reference lies
// so close to the half-way point between two singles that a correct double
// computation may fall on either side.
float nearestSingle(long double reference, bool& tie) {
  const float rounded = static_cast<float>(reference);
  tie = false;
  // Zero and infinite results skip the half-way test and count as no tie, so they must match
  // exactly.
  if (!std::isfinite(rounded) || rounded == 0.0f) return rounded;
  const float below = std::nextafter(rounded, -std::numeric_limits<float>::infinity());
  const float above = std::nextafter(rounded, std::numeric_limits<float>::infinity());
  // The neighbour is taken on the side where the reference lies, since only that half-way point
  // can be close. The side matters at powers of two: around 1.0 the next single is 2^-24 below but
  // 2^-23 above.
  const float neighbour = reference < static_cast<long double>(rounded) ? below : above;
  const long double halfway = (static_cast<long double>(rounded) + neighbour) / 2;
  const long double ulp = std::fabs(static_cast<long double>(neighbour) - rounded);
  // The window is a thousandth of the spacing. For a result of 1.0 with the reference above it,
  // the half-way point is 1 + 2^-24 and references within about 1.2e-10 of it count as ties. An
  // exact reference is half a spacing away and never does.
  tie = std::fabs(reference - halfway) < 1e-3L * ulp;
  return rounded;
}

// Arguments spread over every binade of the accepted range, both signs,
// with a share of small and of uniformly spread ones.
std::vector<float> sampleArguments(float limit, std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  // Drawing the exponent uniformly gives each power of two the same share. For the limit 823000 it
  // runs from -40 to about 19.65, so roughly two thirds of these samples are below 1 in magnitude.
  std::uniform_real_distribution<double> exponent(-40.0, std::log2(static_cast<double>(limit)));
  std::uniform_real_distribution<double> uniform(-limit, limit);
  std::vector<float> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double value = (i % 4 == 0) ? uniform(random) : std::exp2(exponent(random));
    // Uniform samples have an index divisible by 4 and are never negated here; they carry their
    // own sign. Each group of four is therefore one uniform, one negative, one positive and one
    // negative sample.
    if (i % 2 == 1) value = -value;
    float argument = static_cast<float>(value);
    // Conversion to single can round up to the limit: 822999.99 becomes 823000, which sine and
    // cosine refuse, and the refusal would end the test with RunEnd.
    if (std::fabs(argument) >= limit) argument = std::nextafter(limit, 0.0f);
    arguments.push_back(argument);
  }
  return arguments;
}

struct ReferenceCase {
  const char* name;
  Function function;
  long double (*reference)(long double);
  float limit;  // largest magnitude sampled, exclusive
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) { return out << c.name; }

class CorrectRounding : public ElementaryTest, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(CorrectRounding, MatchesTheNearestSingleToTheExtendedResult) {
  const ReferenceCase& c = GetParam();
  int mismatches = 0;
  // The fixed seed makes a failure repeatable with the same standard library.
  for (float x : sampleArguments(c.limit, 20240611u, 100000)) {
    bool tie = false;
    const float expected = nearestSingle(c.reference(static_cast<long double>(x)), tie);
    const float got = c.function(x);
    if (bits(got) == bits(expected) || tie) continue;
    // Only the first ten mismatches are printed, but all are counted, so the final check still
    // reports the total.
    if (++mismatches <= 10)
      ADD_FAILURE() << c.name << "(" << std::hexfloat << x << ") = " << got << ", nearest single "
                    << expected;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(observed().empty());
}

long double sinReference(long double x) { return sinl(x); }
long double cosReference(long double x) { return cosl(x); }
long double atanReference(long double x) { return atanl(x); }

INSTANTIATE_TEST_SUITE_P(SampledArguments, CorrectRounding,
                         testing::Values(ReferenceCase{"sine", sine, sinReference, 823000.0f},
                                         ReferenceCase{"cosine", cosine, cosReference, 823000.0f},
                                         ReferenceCase{"arctangent", arctangent, atanReference,
                                                       3.0e38f}));

// Every argument near the daily computation's use: the angles of a year and
// of any latitude, sampled densely.
TEST_F(ElementaryTest, SineAndCosineAreCorrectlyRoundedOverTheCircle) {
  int mismatches = 0;
  // Each step is one representable single plus 1e-5, giving well over a million arguments. The
  // range passes 2 pi, about 6.283, on both sides of zero.
  for (float x = -6.5f; x < 6.5f; x = std::nextafter(x, 7.0f) + 1.0e-5f) {
    // The limit is 0 because this loop chooses its own arguments and does not read it.
    for (const ReferenceCase& c : {ReferenceCase{"sine", sine, sinReference, 0.0f},
                                   ReferenceCase{"cosine", cosine, cosReference, 0.0f}}) {
      bool tie = false;
      const float expected = nearestSingle(c.reference(static_cast<long double>(x)), tie);
      // The order of the terms matters: the count goes up only after a real difference that is not
      // a tie.
      if (bits(c.function(x)) != bits(expected) && !tie && ++mismatches <= 10)
        ADD_FAILURE() << c.name << std::hexfloat << "(" << x << ") = " << c.function(x)
                      << ", nearest " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The square root is the correctly rounded one for every sampled positive single.
TEST_F(ElementaryTest, SquareRootIsCorrectlyRounded) {
  std::mt19937 random(7u);
  // These patterns are exactly the positive finite singles, from the smallest subnormal to the
  // largest number; 0x7F800000 would be infinity.
  std::uniform_int_distribution<std::uint32_t> pattern(1u, 0x7F7FFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const float x = fromBits(pattern(random));
    const long double root = sqrtl(static_cast<long double>(x));
    bool tie = false;
    const float expected = nearestSingle(root, tie);
    // The tie flag is not consulted: a half-way point needs 25 significant bits and its square
    // more than a single holds, so no root falls on one. ASSERT stops at the first mismatch.
    ASSERT_EQ(bits(squareRoot(x)), bits(expected)) << std::hexfloat << x;
  }
  EXPECT_TRUE(observed().empty());
}

}  // namespace
}  // namespace vexlo::run
