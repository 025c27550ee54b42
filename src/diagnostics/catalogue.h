#pragma once
// The catalogue of the diagnostics this program can raise. Message texts are
// stored in upper case; spans between two 0xFF bytes are printed as they
// stand. A template's pieces alternate with the request's parameters.
#include <cstdint>
#include <span>
#include <string_view>

namespace vexlo::diagnostics {

inline constexpr std::uint8_t kTraceback = 0x40;
inline constexpr std::uint8_t kPrintAlways = 0x20;
inline constexpr std::uint8_t kShowsRecord = 0x08;

struct CatalogueEntry {
  int number;
  std::uint8_t stopCount;
  std::uint8_t printLimit;
  std::uint8_t flags;
  std::int16_t severity;
  std::span<const std::string_view> pieces;
};

// nullptr for a number that is not catalogued.
CatalogueEntry* findEntry(int number);

// Occurrence counts back to zero.
void resetCatalogue();
std::uint8_t& occurrenceCount(const CatalogueEntry& entry);

// The 900 series: no catalogue entry, a severity and a template only.
struct SeriesNineHundred {
  int number;
  std::int16_t severity;
  std::string_view text;
};
const SeriesNineHundred* findSeriesNineHundred(int number);

char severityLetter(int severity);

}  // namespace vexlo::diagnostics
