#include "diagnostics/catalogue.h"

#include <algorithm>
#include <array>

#include "diagnostics/diagnostics.h"

namespace vexlo::diagnostics {
namespace {

#define P "\xFF"

constexpr std::string_view k21[] = {
    "AN ENDFILE RECORD WAS DETECTED IN A " P "READ" P " STATEMENT (UNIT=", ")."};
constexpr std::string_view k22[] = {"", "UNIT=", ")."};
constexpr std::string_view k72[] = {
    "AN " P "I/O" P " STATEMENT CANNOT BE EXECUTED FOR A DIRECTORY (UNIT=", ")."};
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
constexpr std::string_view k19[] = {"THE PROGRAM WAS TERMINATED ABNORMALLY."};
constexpr std::string_view k202[] = {
    "IN " P "SIN" P "(X) OR " P "COS" P "(X), " P "ABS" P "(X).GE.8.23E+05 (X=", ")."};
constexpr std::string_view k226[] = {"IN " P "SQRT" P "(X), X.LT.0.0 (X=", ")."};

#undef P

constexpr std::uint8_t kTrace = kTraceback;
constexpr std::uint8_t kTraceRecord = kTraceback | kShowsRecord;

std::array<CatalogueEntry, 12> entries = {{
    {19, 10, 0, 0, kUnrecoverable, k19},
    {21, 1, 1, kTrace, kSerious, k21},
    {22, 1, 1, kTrace, kSerious, k22},
    {72, 10, 5, kTrace, kError, k72},
    {171, 10, 5, kTrace, kError, k171},
    {173, 0, 5, kTraceRecord, kWarning, k173},
    {176, 10, 5, kTrace, kError, k176},
    {182, 0, 1, kTrace, kWarning, k182},
    {184, 10, 5, kTraceRecord, kError, k184},
    {185, 10, 5, kTraceRecord, kError, k185},
    {202, 10, 5, kTrace, kError, k202},
    {226, 10, 5, kTrace, kError, k226},
}};
std::array<std::uint8_t, 12> counts{};

constexpr SeriesNineHundred kSeries[] = {
    {909, kWarning, "AN INVALID RUN-TIME OPTION WAS DETECTED."},
    {911, kUnrecoverable, "A WORK AREA CANNOT BE RESERVED BECAUSE OF INSUFFICIENT AREA. "},
};

}  // namespace

CatalogueEntry* findEntry(int number) {
  auto it = std::lower_bound(entries.begin(), entries.end(), number,
                             [](const CatalogueEntry& e, int n) { return e.number < n; });
  return it != entries.end() && it->number == number ? &*it : nullptr;
}

std::uint8_t& occurrenceCount(const CatalogueEntry& entry) {
  return counts[static_cast<std::size_t>(&entry - entries.data())];
}

void resetCatalogue() { counts.fill(0); }

const SeriesNineHundred* findSeriesNineHundred(int number) {
  for (const auto& d : kSeries)
    if (d.number == number) return &d;
  return nullptr;
}

char severityLetter(int severity) { return "IWESU"[std::clamp(severity / 4, 0, 4)]; }

}  // namespace vexlo::diagnostics
