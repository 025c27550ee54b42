#pragma once
// The catalogue of the diagnostics this program can raise. Message texts are
// stored in upper case; spans between two 0xFF bytes are printed as they
// stand. A template's pieces alternate with the request's parameters.
//
// The table is constant: how often each entry has occurred is the
// facility's state, kept beside it by the entry's index.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "diagnostics/numbers.h"

namespace vexlo::diagnostics {

inline constexpr std::uint8_t kTraceback = 0x40;
inline constexpr std::uint8_t kPrintAlways = 0x20;
inline constexpr std::uint8_t kShowsRecord = 0x08;

struct CatalogueEntry {
  Diagnostic number;
  std::uint8_t stopCount;  // 1: ends the run even in the ignore mode
  std::uint8_t printLimit;
  std::uint8_t flags;
  Severity severity;
  std::span<const std::string_view> pieces;
};

inline constexpr std::size_t kCatalogueSize = 13;

// Every entry, in increasing number order.
std::span<const CatalogueEntry, kCatalogueSize> catalogue();

// nullptr for a number that is not catalogued.
const CatalogueEntry* findEntry(Diagnostic number);

// The entry's place in catalogue().
std::size_t indexOf(const CatalogueEntry& entry);

// The messages that have no catalogue entry, only a severity and a template
// (the second fault, the start-up warning, out of memory): always written in
// the standard style, never counted.
struct UncountedMessage {
  Diagnostic number;
  Severity severity;
  std::span<const std::string_view> pieces;
};
std::span<const UncountedMessage> uncountedMessages();
// nullptr for a number that has no such message.
const UncountedMessage* findUncountedMessage(Diagnostic number);

char severityLetter(Severity severity);

}  // namespace vexlo::diagnostics
