// Every line the program can print about a failure is composed from the
// catalogue: each number is raised through the program's own path and what
// it prints is compared with the entry's template. A message written out
// whole anywhere else would differ from its entry as soon as one of them
// changes.
#include "diagnostics/catalogue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "diagnostics/fault_guard.h"
#include "diagnostics/message.h"
#include "support/captured_stream.h"

namespace vexlo::diagnostics {
namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// Text parameters print as they stand, so the expected line follows from the
// template alone.
std::vector<std::string> parametersFor(const CatalogueEntry& entry) {
  std::vector<std::string> parameters;
  for (std::size_t i = 1; i < entry.pieces.size(); ++i)
    parameters.push_back(std::string(i, '#'));
  return parameters;
}

class CatalogueTest : public testing::Test {
 protected:
  void SetUp() override { resetForTesting(); }
  void TearDown() override { resetForTesting(); }
};

// 19 is never printed by the facility (print limit 0): its text is the fault
// guard's, checked below.
TEST_F(CatalogueTest, EveryPrintedEntryPrintsItsTemplate) {
  for (const CatalogueEntry& entry : catalogue()) {
    SCOPED_TRACE(numberOf(entry.number));
    if (entry.printLimit == 0) {
      EXPECT_EQ(entry.number, Diagnostic::kAbnormalTermination);
      continue;
    }
    const std::vector<std::string> parameters = parametersFor(entry);
    Request request{entry.number, {}, {}, Statement::kNone};
    for (const std::string& p : parameters) request.parameters.push_back(Parameter::ofText(p));
    testing_support::CapturedStream error(2);
    EXPECT_THROW(endRunOn(request), RunEnd);
    EXPECT_EQ(firstLine(error.text()), messageLine(entry.pieces, parameters));
    resetForTesting();
  }
}

TEST_F(CatalogueTest, StartupWarningPrintsItsTemplate) {
  const UncountedMessage& warning = *findUncountedMessage(Diagnostic::kInvalidRunTimeOption);
  testing_support::CapturedStream error(2);
  reportStartupWarning(warning.number);
  EXPECT_EQ(error.text(),
            standardStyleLine(warning.number, warning.severity, warning.pieces) + "\r\n");
}

// The lines written by a process that ends: the out-of-memory end and the
// fault guard. Each runs in a forked child whose files are known here.
class EndingLines : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    deathTestStyle_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    path_ = testing::TempDir() + "vexlo_catalogue_" + std::to_string(getpid());
  }
  void TearDown() override {
    GTEST_FLAG_SET(death_test_style, deathTestStyle_);
    unlink(path_.c_str());
    CatalogueTest::TearDown();
  }

  int openFresh() const { return open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }

  std::string written() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static std::string expectedLine(Diagnostic number, std::span<const std::string> parameters = {}) {
    if (const CatalogueEntry* entry = findEntry(number))
      return standardStyleLine(number, entry->severity, entry->pieces, parameters);
    const UncountedMessage& message = *findUncountedMessage(number);
    return standardStyleLine(number, message.severity, message.pieces, parameters);
  }

  std::string deathTestStyle_;
  std::string path_;
};

TEST_F(EndingLines, OutOfMemoryPrintsItsTemplate) {
  EXPECT_EXIT(
      {
        dup2(openFresh(), STDERR_FILENO);
        endRunOutOfMemory();
      },
      testing::ExitedWithCode(16), "");
  EXPECT_EQ(written(), expectedLine(Diagnostic::kOutOfMemory) + "\r\n");
}

void writeToUnmappedPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

void executeIllegalInstruction() { __builtin_trap(); }

// The fault line is entry 19 with the exception code as its parameter.
TEST_F(EndingLines, FaultLinesPrintTheirTemplate) {
  struct FaultCase {
    void (*fault)();
    std::string_view code;
  };
  const FaultCase cases[] = {{writeToUnmappedPage, "EXCEPTION_ACCESS_VIOLATION"},
                             {executeIllegalInstruction, "EXCEPTION_ILLIGAL_INSTRUCTION"}};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EXIT(
        {
          installFaultGuard(openFresh(), -1);
          c.fault();
        },
        testing::ExitedWithCode(240), "");
    const std::string code[] = {protect(c.code)};
    EXPECT_EQ(firstLine(written()), expectedLine(Diagnostic::kAbnormalTermination, code));
  }
}

void faultAgain() { writeToUnmappedPage(); }

TEST_F(EndingLines, SecondFaultPrintsItsTemplate) {
  EXPECT_EXIT(
      {
        dup2(openFresh(), STDERR_FILENO);
        setFaultHookForTesting(faultAgain);
        installFaultGuard(open("/dev/null", O_WRONLY), -1);
        writeToUnmappedPage();
      },
      testing::ExitedWithCode(240), "");
  EXPECT_EQ(written(), expectedLine(Diagnostic::kSecondFault) + "\r\n");
}

// Each message without an entry has its own path above; a new one needs one.
TEST(UncountedMessages, AreTheOnesCheckedAbove) {
  for (const UncountedMessage& message : uncountedMessages()) {
    const Diagnostic n = message.number;
    EXPECT_TRUE(n == Diagnostic::kSecondFault || n == Diagnostic::kInvalidRunTimeOption ||
                n == Diagnostic::kOutOfMemory)
        << numberOf(n);
    EXPECT_EQ(findEntry(n), nullptr) << numberOf(n);
  }
}

}  // namespace
}  // namespace vexlo::diagnostics
