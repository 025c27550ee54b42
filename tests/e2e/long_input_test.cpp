// Input of any size: lines far longer than the reader's pieces of 4095
// characters, made while the program runs and fed through a pipe. The
// program holds a piece and the value being read, never the line, so it
// runs in a small address space whatever the line's length.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

constexpr rlim_t kMiB = 1024 * 1024;
constexpr std::uint64_t kPiece = 4095;
constexpr std::uint64_t kPast31Bits = (std::uint64_t{1} << 31) + 16;

// Diagnostic 173 for a character at `position` in its line, shown in the
// piece `piece` that holds it at `offset`.
std::string invalidCharacter(char c, std::uint64_t position, const std::string& piece,
                             std::size_t offset) {
  return diagnosticThenNotice(std::string("Invalid decimal character ") + c +
                              " was detected (unit= 5).\r\n"
                              "(the relative position causing an error in a record = " +
                              std::to_string(position) + " )\r\n" + piece + "\r\n" +
                              std::string(offset, ' ') + "?\r\n");
}

struct LongInput {
  std::string name;
  std::vector<InputPart> parts;
  rlim_t addressSpaceLimit;
  int exitCode;
  std::string err;
  std::string sameReportAs = {};  // a short input whose report this run must leave, or none
  std::vector<std::string> args = {};
};

std::ostream& operator<<(std::ostream& out, const LongInput& c) { return out << c.name; }

std::vector<LongInput> longInputs() {
  const std::string& noticeOnly = kNotice;
  return {
      {"TextAfterTheValue",
       {{"45 "}, {"and more, text / * ' ( 1e99 x ", (64 * kMiB) / 30}, {"\n"}},
       120 * kMiB,
       3,
       noticeOnly,
       "45\n"},
      {"BlanksPast31BitsThenABadCharacter",
       {{" ", kPast31Bits}, {"x\n"}},
       256 * kMiB,
       4,
       invalidCharacter('x', kPast31Bits, std::string(kPast31Bits % kPiece, ' ') + "x",
                        kPast31Bits % kPiece)},
      {"ValueAcrossAPieceBoundary",
       {{" ", kPiece - 2}, {"-33.75\n"}},
       64 * kMiB,
       3,
       noticeOnly,
       "-33.75\n"},
      {"ValueOfManyPieces",
       {{"45."}, {"0", 8 * kMiB}, {" 46\n"}},
       64 * kMiB,
       3,
       noticeOnly,
       "45\n"},
      {"BadCharacterInALaterPieceOfTheValue",
       {{" ", kPiece - 5}, {"1234567x\n"}},
       64 * kMiB,
       4,
       invalidCharacter('x', kPiece + 2, "67x", 2)},
      {"ManyEmptyLinesFirst", {{"\r\n", 2000000}, {"45\n"}}, 64 * kMiB, 3, noticeOnly, "45\n"},
      // Tokens of any length in a small address space: a value of 100 MB
      // of zeros is 0; 300 MB of ones is out of range, quoted by its head;
      // a bad first character ends the run at once, however much follows,
      // even without end.
      {"HundredMegabytesOfZeros", {{"0", 100'000'000}, {"\n"}}, 64 * kMiB, 3, noticeOnly, "0\n"},
      {"ThreeHundredMegabytesOfOnes",
       {{"1", 300'000'000}, {"\n"}},
       64 * kMiB,
       8,
       diagnosticThenNotice("Real number (" + std::string(4096, '1') +
                            "... (299995904 characters left out))is out of range (unit= 5).\r\n")},
      {"ThreeHundredMegabytesOfX",
       {{"x", 300'000'000}, {"\n"}},
       64 * kMiB,
       4,
       invalidCharacter('x', 0, std::string(kPiece, 'x'), 0)},
      {"EndlessNuls",
       {{std::string(1, '\0'), std::uint64_t{1} << 40}},
       64 * kMiB,
       4,
       invalidCharacter('\0', 0, std::string(kPiece, '\0'), 0)},
      // Let pass, each bad character counts as a 0: 300,000 of them are
      // mended in one pass over the line.
      {"IgnoredBadCharactersOfALongValue",
       {{"x", 300000}, {"\n"}},
       64 * kMiB,
       3,
       noticeOnly,
       "0\n",
       {"-Wl,Re"}},
  };
}

class LongInputTest : public testing::TestWithParam<LongInput> {};

TEST_P(LongInputTest, RunsInBoundedMemoryWhateverTheLineLength) {
  const LongInput& c = GetParam();
  // 2 GiB through a pipe: a few seconds for the release program, far more
  // under the sanitizers, which cannot run under an address-space limit
  // either.
  if (kProgramIsSanitized && c.name == "BlanksPast31BitsThenABadCharacter")
    GTEST_SKIP() << "too slow for the sanitized program";
  Scenario scenario;
  scenario.generatedInput = c.parts;
  scenario.args = c.args;
  scenario.addressSpaceLimit = c.addressSpaceLimit;
  scenario.timeout = std::chrono::seconds(180);
  const Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(printable(r.err), printable(c.err));
  if (c.sameReportAs.empty()) {
    EXPECT_EQ(r.report.bytes, "") << "no record may be written before the latitude is read";
  } else {
    EXPECT_TRUE(sameReportAs(r.report.bytes, c.sameReportAs));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LongInputTest, testing::ValuesIn(longInputs()),
                         [](const testing::TestParamInfo<LongInput>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
