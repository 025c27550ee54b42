#pragma once
// The numbers this program's diagnostics are known by, their severity codes,
// and the numbers of the run's input/output statements that go with them. Every caller names them
// from here; the catalogue says what each diagnostic prints.
#include <cstdint>

namespace vexlo::diagnostics {

enum class Diagnostic : std::int16_t {
  kAbnormalTermination = 19,    // a processor fault (the fault guard)
  kSecondFault = 20,            // a fault while the first is being reported
  kEndOfInput = 21,             // end of input before a value
  kFileFailure = 22,            // a call of the file layer failed, or the report is read-only
  kDirectory = 72,              // the report file's name belongs to a directory
  kCountOutOfRange = 171,       // repeat count too large
  kInvalidCharacter = 173,      // a character not allowed in a number
  kValueOutOfRange = 176,       // a value outside the single-precision range
  kCharacterConstant = 182,     // a value given as a character constant
  kComplexConstant = 184,       // a value given as a complex constant
  kInvalidRepeatCount = 185,    // a repeat count of zero or less, or a lone asterisk
  kSineCosineArgument = 202,    // sine or cosine of a huge, infinite or NaN argument
  kSquareRootArgument = 226,    // square root of a negative argument
  kLatitudeBeyondPoles = 300,   // a finite latitude above 90 in magnitude that the sine takes
  kInvalidRunTimeOption = 909,  // start-up warning, the run goes on
  kOutOfMemory = 911,           // no memory for one of the program's own buffers
};

// The input/output steps of the run; a diagnostic raised by one carries its
// number. kNone: not raised by an input/output step.
enum class Statement : std::int16_t {
  kNone = 0,
  kConnect = 10,
  kPrompt = 12,
  kRead = 14,
  kHeader = 16,
  kFirstTableRow = 30,
  kSecondTableRow = 35,
};

// The level of a diagnostic; its code is the exit status it raises the run to.
enum Severity : std::int16_t {
  kInfo = 0,
  kWarning = 4,
  kError = 8,
  kSerious = 12,
  kUnrecoverable = 16
};

constexpr int numberOf(Diagnostic diagnostic) { return static_cast<int>(diagnostic); }
constexpr int numberOf(Statement statement) { return static_cast<int>(statement); }

}  // namespace vexlo::diagnostics
