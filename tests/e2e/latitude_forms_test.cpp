// The many ways of typing the same latitude all give the same report.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

struct SameAs {
  std::string input;
  const char* reference;  // the plain way of typing it
};

std::vector<SameAs> equivalentForms() {
  std::vector<SameAs> forms = {
      {"45.\n", "45\n"},
      {"+45\n", "45\n"},
      {"4.5e1\n", "45\n"},
      {"4.5D+01\n", "45\n"},
      {"4.5q1\n", "45\n"},
      {"4.5+1\n", "45\n"},
      {"00045\n", "45\n"},
      {"  45  xyz\n", "45\n"},
      {"\t45\t\n", "45\n"},
      {"45,46\n", "45\n"},
      {"45/\n", "45\n"},
      {"3*45\n", "45\n"},
      {"2*45\n", "45\n"},
      {"\n45\n", "45\n"},
      {"\n   \n\t\n45\n", "45\n"},
      {"45\r\n", "45\n"},
      {"45\nrest of the input\n", "45\n"},
      {"45.0000000001\n", "45\n"},
      // A value split across two pieces of a long line is joined up.
      {std::string(4094, ' ') + "45\n", "45\n"},
      {std::string(5000, ' ') + "45\n", "45\n"},
      {"--45\n", "-45\n"},
      {"-+45\n", "-45\n"},
      {"0-45\n", "-45\n"},
      // No value at all, or a value that reads as zero: latitude +0.0.
      {"-\n", "0\n"},
      {"+\n", "0\n"},
      {".\n", "0\n"},
      {"E5\n", "0\n"},
      {"-0\n", "0\n"},
      {"0e4000\n", "0\n"},
      {",\n", "0\n"},
      {" ,45\n", "0\n"},
      {"/\n", "0\n"},
      {"1*\n", "0\n"},
      {"2* 45\n", "0\n"},
      {"2*/\n", "0\n"},
      {"0.000E7\n", "0\n"},
      // Only ten significant digits are used, the rest dropped unrounded.
      {"1.0000000597\n", "1\n"},
      {".5\n", "0.5\n"},
  };
  return forms;
}

TEST(LatitudeForms, EquivalentInputsGiveIdenticalReports) {
  for (const SameAs& form : equivalentForms()) {
    SCOPED_TRACE("input \"" + printable(form.input.substr(0, 40)) + "\" against \"" +
                 printable(form.reference) + "\"");
    Result r = run(pipedInput(form.input));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, kNotice);
    EXPECT_TRUE(sameReportAs(r.report.bytes, form.reference));
  }
}

TEST(LatitudeForms, ZeroLatitudeShowsZeroInTheLatitudeColumn) {
  const Result& r = referenceRun("0\n");
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_TRUE(isCompleteReport(r.report.bytes, "     0.000"));
}

TEST(LatitudeForms, SmallestSubnormalIsAccepted) {
  // 1.5E-45 is stored as the smallest subnormal, which prints as zero.
  Result r = run(pipedInput("1.5E-45\n"));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(isCompleteReport(r.report.bytes, "     0.000"));
}

}  // namespace
}  // namespace e2e
