/*
 * Keeps the constant message templates with the rules for counting and printing them, and looks
 * them up by number. Each template is an array of text pieces that two tables refer to by span:
 * one for diagnostics with stop counts and print limits, one for messages that have only a
 * severity. Lookups in the first table bisect it, so its order matters. They return pointers into
 * the table itself, which lets a caller turn an entry back into its index for counters kept
 * elsewhere.
 */
#include "diagnostics/catalogue.h"

#include <algorithm>
#include <array>

namespace vexlo::diagnostics {
namespace {

// A separate literal ends the escape at its closing quote. Written inside the text, the A and B of
// "ABS" would be read as further hexadecimal digits.
#define P "\xFF"

// The fault line's parameter is the exception code, itself protected.
constexpr std::string_view k19[] = {
    "THE PROGRAM WAS TERMINATED ABNORMALLY WITH " P "Exception Code" P " ", "."};
constexpr std::string_view k21[] = {
    "AN ENDFILE RECORD WAS DETECTED IN A " P "READ" P " STATEMENT (UNIT=", ")."};
// The cause text comes in front as the first parameter.
constexpr std::string_view k22[] = {"", "UNIT=", ")."};
constexpr std::string_view k72[] = {
    "AN " P "I/O" P " STATEMENT CANNOT BE EXECUTED FOR A DIRECTORY (UNIT=", ")."};
// Three pieces leave two gaps: the first parameter follows "NUMBER (", the second follows "UNIT=".
constexpr std::string_view k171[] = {"INTEGER(KIND=1), INTEGER(KIND=2) OR INTEGER(KIND=4) NUMBER (",
                                     ")IS OUT OF RANGE (UNIT=", ")."};
constexpr std::string_view k173[] = {"INVALID DECIMAL CHARACTER ", " WAS DETECTED (UNIT=", ")."};
constexpr std::string_view k176[] = {"REAL NUMBER (", ")IS OUT OF RANGE (UNIT=", ")."};
constexpr std::string_view k182[] = {
    "A " P "LIST-DIRECTED" P
    " INPUT DATA ITEM FOR A NON-CHARACTER LIST ITEM IS A CHARACTER CONSTANT (UNIT=",
    ")."};
constexpr std::string_view k184[] = {"AN INVALID COMPLEX CONSTANT WAS DETECTED IN " P
                                     "LIST-DIRECTED" P " OR " P "NAMELIST" P " INPUT DATA (UNIT=",
                                     ")."};
constexpr std::string_view k185[] = {"THE INVALID " P "REPEAT" P " COUNT WAS DETECTED IN " P
                                     "LIST-DIRECTED" P " OR " P "NAMELIST" P " INPUT DATA (UNIT=",
                                     ")."};
constexpr std::string_view k202[] = {
    "IN " P "SIN" P "(X) OR " P "COS" P "(X), " P "ABS" P "(X).GE.8.23E+05 (X=", ")."};
constexpr std::string_view k226[] = {"IN " P "SQRT" P "(X), X.LT.0.0 (X=", ")."};
constexpr std::string_view k300[] = {
    "THE STATION " P "LATITUDE" P " LIES BEYOND THE POLES, " P "ABS" P "(X).GT.90.0 (X=", ")."};

constexpr std::string_view k20[] = {
    "AN ERROR WAS DETECTED DURING AN ABNORMAL TERMINATION PROCESS."};
constexpr std::string_view k909[] = {"AN INVALID RUN-TIME OPTION WAS DETECTED."};
constexpr std::string_view k911[] = {
    "A WORK AREA CANNOT BE RESERVED BECAUSE OF INSUFFICIENT AREA. "};

#undef P

using enum Diagnostic;

constexpr std::uint8_t kTrace = kTraceback;
constexpr std::uint8_t kTraceRecord = kTraceback | kShowsRecord;

// Most diagnostics are errors: the run stops at the tenth, the first five
// are printed, each with a traceback.
constexpr CatalogueEntry error(Diagnostic number, std::span<const std::string_view> pieces,
                               std::uint8_t flags = kTrace) {
  // endRunOn() compares the stop count only with 1, so 10 lets the ignore mode carry on.
  return {number, 10, 5, flags, kError, pieces};
}

// The print limit of 0 keeps endRunOn() from printing kAbnormalTermination; the fault guard
// composes that line itself. A new row needs kCatalogueSize raised and its place in number order.
constexpr std::array<CatalogueEntry, kCatalogueSize> kEntries = {{
    {kAbnormalTermination, 10, 0, 0, kUnrecoverable, k19},
    {kEndOfInput, 1, 1, kTrace, kSerious, k21},
    {kFileFailure, 1, 1, kTrace, kSerious, k22},
    error(kDirectory, k72),
    error(kCountOutOfRange, k171),
    {kInvalidCharacter, 0, 5, kTraceRecord, kWarning, k173},
    error(kValueOutOfRange, k176),
    {kCharacterConstant, 0, 1, kTrace, kWarning, k182},
    error(kComplexConstant, k184, kTraceRecord),
    error(kInvalidRepeatCount, k185, kTraceRecord),
    error(kSineCosineArgument, k202),
    error(kSquareRootArgument, k226),
    error(kLatitudeBeyondPoles, k300),
}};

// Guards the bisection in findEntry() at compile time. Equal neighbours pass.
static_assert(std::is_sorted(kEntries.begin(), kEntries.end(),
                             [](const CatalogueEntry& a, const CatalogueEntry& b) {
                               return a.number < b.number;
                             }));

constexpr UncountedMessage kUncounted[] = {
    {kSecondFault, kUnrecoverable, k20},
    {kInvalidRunTimeOption, kWarning, k909},
    {kOutOfMemory, kUnrecoverable, k911},
};

}  // namespace

std::span<const CatalogueEntry, kCatalogueSize> catalogue() { return kEntries; }

const CatalogueEntry* findEntry(Diagnostic number) {
  // Yields the first entry not below the number, so a number between kDirectory and
  // kCountOutOfRange lands on the latter. Hence the equality test after it.
  auto it = std::lower_bound(kEntries.begin(), kEntries.end(), number,
                             [](const CatalogueEntry& e, Diagnostic n) { return e.number < n; });
  return it != kEntries.end() && it->number == number ? &*it : nullptr;
}

std::size_t indexOf(const CatalogueEntry& entry) {
  // Pointer subtraction, valid only for a reference into kEntries itself; a copied entry has no
  // index.
  return static_cast<std::size_t>(&entry - kEntries.data());
}

std::span<const UncountedMessage> uncountedMessages() { return kUncounted; }

const UncountedMessage* findUncountedMessage(Diagnostic number) {
  for (const UncountedMessage& m : kUncounted)
    if (m.number == number) return &m;
  return nullptr;
}

// Four severity steps share a letter: 16 / 4 = 4 gives U, 4 / 4 = 1 gives W. The clamp keeps other
// values inside the five letters.
char severityLetter(Severity severity) { return "IWESU"[std::clamp(severity / 4, 0, 4)]; }

}  // namespace vexlo::diagnostics
