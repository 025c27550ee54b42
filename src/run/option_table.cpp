/*
 * Declares as compile-time constants which run-time option letters are accepted, what value may
 * follow each, and which setting it changes. The option scanner looks up a first letter in
 * topLevel through findOption; if that row is a group, it searches the row's nested table for the
 * next letter. The row it ends on supplies the form and NumberRule that check the text, then the
 * setting to apply.
 */
#include "run/option_table.h"

#include <algorithm>
#include <array>

namespace vexlo::run {
namespace {

using enum ValueForm;
using enum Setting;

constexpr long long largestInt = 2147483647;

// The rule for settings that store a unit number: they read the number without testing for one, so
// it has to be required. The maximum keeps it within an int: 2147483648 has ten digits but is
// refused.
constexpr NumberRule unitRequired{0, largestInt, 10, true, false};
// "b" alone passes with no number and stands for every unit, while "b0" has a digit and names unit
// 0.
constexpr NumberRule unitOptional{0, largestInt, 10, false, false};
constexpr NumberRule errorCount{0, 32767, 5, true, false};
// The counts and sizes below start at 1, so an empty value can never be in
// range: they are required like e, which has to say so only because its
// range starts at 0.
constexpr NumberRule count32767{1, 32767, 5, true, false};
constexpr NumberRule count9999{1, 9999, 4, true, false};
constexpr NumberRule countInt{1, largestInt, 10, true, false};
// 0000001 passes as seven digits and 00000001 is refused, whereas count9999 takes 00009999.
constexpr NumberRule sizeRule{1, 2097151, 7, true, true};

constexpr std::array bGroup = {
    OptionEntry{'L', none}, OptionEntry{'c', none}, OptionEntry{'i', none}, OptionEntry{'l', none},
    OptionEntry{'n', none}, OptionEntry{'o', none}, OptionEntry{'p', none}, OptionEntry{'s', none},
};

constexpr std::array lGroup = {
    OptionEntry{'b', none}, OptionEntry{'f', none}, OptionEntry{'g', none}, OptionEntry{'i', none},
    OptionEntry{'l', none}, OptionEntry{'n', none}, OptionEntry{'o', none}, OptionEntry{'q', none},
    OptionEntry{'r', none}, OptionEntry{'s', none}, OptionEntry{'t', none}, OptionEntry{'u', none},
};

constexpr std::array oGroup = {
    OptionEntry{'i', none},
    OptionEntry{'p', none, echo},
};

constexpr std::array rGroup = {
    OptionEntry{'a', none, keepAwakeSuppressed},
    OptionEntry{'e', none, ignoreMode},
    OptionEntry{'i', none},
    OptionEntry{'m', colonName, copyFile},
    OptionEntry{'n', none},
    OptionEntry{'p', none},
    OptionEntry{'q', none},
    OptionEntry{'s', none},
    OptionEntry{'v', none},
    OptionEntry{'y', none},
};

// A group row's own setting is not applied, since the second letter's row replaces it.
constexpr std::array topLevel = {
    OptionEntry{'B', group, checkedOnly, {}, bGroup},
    OptionEntry{'C', number, checkedOnly, unitOptional},
    OptionEntry{'E', none, fileNameSetting},
    OptionEntry{'F', fOrS},
    OptionEntry{'L', group, checkedOnly, {}, lGroup},
    OptionEntry{'M', none},
    OptionEntry{'O', group, checkedOnly, {}, oGroup},
    OptionEntry{'Q', none},
    OptionEntry{'R', group, checkedOnly, {}, rGroup},
    OptionEntry{'T', number, checkedOnly, unitOptional},
    OptionEntry{'X', sevenOrNine, olderStyleReads},
    OptionEntry{'a', none},
    OptionEntry{'b', number, lineFeedOnly, unitOptional},
    OptionEntry{'d', number, checkedOnly, count32767},
    OptionEntry{'e', number, checkedOnly, errorCount},
    OptionEntry{'f', number, checkedOnly, countInt},
    OptionEntry{'g', number, checkedOnly, sizeRule},
    OptionEntry{'i', none, faultHandlerOff},
    OptionEntry{'j', number, checkedOnly, sizeRule},
    OptionEntry{'k', none},
    OptionEntry{'l', levelLetter, minimumPrintSeverity},
    OptionEntry{'m', number, diagnosticUnit, unitRequired},
    OptionEntry{'n', none},
    OptionEntry{'p', number, outputUnit, unitRequired},
    OptionEntry{'q', none},
    OptionEntry{'r', number, inputUnit, unitRequired},
    OptionEntry{'t', number, checkedOnly, count9999},
    OptionEntry{'u', none},
    OptionEntry{'x', none},
};

constexpr bool sortedByLetter(std::span<const OptionEntry> table) {
  return std::is_sorted(table.begin(), table.end(), [](const OptionEntry& a, const OptionEntry& b) {
    return a.letter < b.letter;
  });
}

// A row out of order stops the build here; otherwise the binary search could miss letters. Equal
// neighbours pass, and only the first would be found.
static_assert(sortedByLetter(bGroup) && sortedByLetter(lGroup) && sortedByLetter(oGroup) &&
              sortedByLetter(rGroup) && sortedByLetter(topLevel));

}  // namespace

std::span<const OptionEntry> optionTable() { return topLevel; }

const OptionEntry* findOption(std::span<const OptionEntry> table, char letter) {
  auto found = std::lower_bound(table.begin(), table.end(), letter,
                                [](const OptionEntry& entry, char c) { return entry.letter < c; });
  // The search stops at the first row not below the letter: 'D' lands on 'E' and 'z' on the end,
  // which must not be dereferenced.
  if (found == table.end() || found->letter != letter) return nullptr;
  return &*found;
}

}  // namespace vexlo::run
