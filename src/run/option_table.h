#pragma once
// The table of run-time option letters: for each letter its value form and
// the setting it changes. Rows are sorted by letter (case matters) so that a
// letter is found by binary search. B, L, O and R are group prefixes whose
// second letter is looked up in the group's own table of the same layout.
#include <span>

namespace vexlo::run {

enum class ValueForm : unsigned char {
  none,         // the letter alone
  number,       // decimal digits within the row's NumberRule
  levelLetter,  // i, w, e or s
  sevenOrNine,  // the digit 7 or 9
  fOrS,         // the letter f or s
  colonName,    // ':' followed by a file name
  group,        // the next letter is looked up in the row's group table
};

// What a number may look like. Leading zeros are skipped and do not count
// as digits unless zerosCount is set (the sizes, where every digit counts).
struct NumberRule {
  long long minimum = 0;
  long long maximum = 0;
  int maxDigits = 0;
  bool required = false;
  bool zerosCount = false;
};

// The settings that an accepted option changes; `checkedOnly` letters are
// accepted, checked and echoed and change nothing.
enum class Setting : unsigned char {
  checkedOnly,
  echo,
  minimumPrintSeverity,
  ignoreMode,
  diagnosticUnit,
  copyFile,
  fileNameSetting,
  faultHandlerOff,
  keepAwakeSuppressed,
  lineFeedOnly,
  inputUnit,
  outputUnit,
  olderStyleReads,
};

struct OptionEntry {
  char letter;
  ValueForm form;
  Setting setting = Setting::checkedOnly;
  NumberRule number{};
  std::span<const OptionEntry> group{};
};

// The table of first letters.
std::span<const OptionEntry> optionTable();

// Binary search of one (sorted) table; nullptr when the letter is not there.
const OptionEntry* findOption(std::span<const OptionEntry> table, char letter);

}  // namespace vexlo::run
