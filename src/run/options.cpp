#include "run/options.h"

#include "run/option_table.h"

namespace vexlo::run {
namespace {

constexpr std::size_t notFound = std::string_view::npos;

// RUNOPTS finds a list wherever "-Wl" or "/Wl" begins. The command line
// needs a blank in front of "-Wl", so that "x-Wl,Op" is no list; and there
// the blank or '/' that ends one list may begin the next one.
enum class Source { environment, commandLine };

bool endsList(std::string_view text, std::size_t at) {
  return at == text.size() || text[at] == ' ' || text[at] == '/';
}

bool endsValue(std::string_view text, std::size_t at) {
  return endsList(text, at) || text[at] == ',';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct OptionValue {
  std::optional<long long> number;  // empty for an optional number not given
  char letter = '\0';               // l, X, F
  std::string_view name;            // Rm
};

struct ParsedValue {
  std::size_t end;  // first character after the value
  OptionValue value;
};

OptionValue numberValue(long long number) { return {number, '\0', {}}; }
OptionValue letterValue(char letter) { return {std::nullopt, letter, {}}; }
OptionValue nameValue(std::string_view name) { return {std::nullopt, '\0', name}; }

std::optional<ParsedValue> readNumber(std::string_view text, std::size_t at,
                                      const NumberRule& rule) {
  std::size_t digitsBegin = at;
  if (!rule.zerosCount) {
    while (digitsBegin < text.size() && text[digitsBegin] == '0') ++digitsBegin;
  }
  std::size_t end = digitsBegin;
  while (end < text.size() && isDigit(text[end])) ++end;
  if (end == at) {
    if (rule.required) return std::nullopt;
    return ParsedValue{at, {}};
  }
  if (end - digitsBegin > static_cast<std::size_t>(rule.maxDigits)) return std::nullopt;
  // At most ten digits: the value is exact in a long long, so comparing it
  // with the limit is the same as comparing digit by digit.
  long long number = 0;
  for (std::size_t i = digitsBegin; i < end; ++i) number = number * 10 + (text[i] - '0');
  if (number < rule.minimum || number > rule.maximum) return std::nullopt;
  return ParsedValue{end, numberValue(number)};
}

std::optional<ParsedValue> readLetter(std::string_view text, std::size_t at,
                                      std::string_view allowed) {
  if (at == text.size() || allowed.find(text[at]) == notFound) return std::nullopt;
  return ParsedValue{at + 1, letterValue(text[at])};
}

std::optional<ParsedValue> readColonName(std::string_view text, std::size_t at) {
  if (at == text.size() || text[at] != ':') return std::nullopt;
  std::size_t nameBegin = at + 1;
  std::size_t end = nameBegin;
  while (!endsValue(text, end)) ++end;
  // A colon with nothing after it names no file.
  if (end == nameBegin) return std::nullopt;
  return ParsedValue{end, nameValue(text.substr(nameBegin, end - nameBegin))};
}

std::optional<ParsedValue> readValue(std::string_view text, std::size_t at,
                                     const OptionEntry& entry) {
  switch (entry.form) {
    case ValueForm::none:
      return ParsedValue{at, {}};
    case ValueForm::number:
      return readNumber(text, at, entry.number);
    case ValueForm::levelLetter:
      return readLetter(text, at, "iwes");
    case ValueForm::sevenOrNine:
      return readLetter(text, at, "79");
    case ValueForm::fOrS:
      return readLetter(text, at, "fs");
    case ValueForm::colonName:
      return readColonName(text, at);
    case ValueForm::group:
      break;  // groups do not nest
  }
  return std::nullopt;
}

diagnostics::Severity severityOfLevel(char level) {
  switch (level) {
    case 'i':
      return diagnostics::kInfo;
    case 'w':
      return diagnostics::kWarning;
    case 'e':
      return diagnostics::kError;
    default:
      return diagnostics::kSerious;  // 's'
  }
}

// The settings that turn a flag on, and those that give a unit number.
struct FlagSetting {
  Setting setting;
  bool RunOptions::*flag;
};
struct UnitSetting {
  Setting setting;
  int RunOptions::*unit;
};
constexpr FlagSetting kFlagSettings[] = {
    {Setting::echo, &RunOptions::echo},
    {Setting::ignoreMode, &RunOptions::ignoreMode},
    {Setting::fileNameSetting, &RunOptions::fileNameSetting},
    {Setting::keepAwakeSuppressed, &RunOptions::keepAwakeSuppressed}};
constexpr UnitSetting kUnitSettings[] = {{Setting::diagnosticUnit, &RunOptions::diagnosticUnit},
                                         {Setting::inputUnit, &RunOptions::inputUnit},
                                         {Setting::outputUnit, &RunOptions::outputUnit}};

void apply(RunOptions& options, Setting setting, const OptionValue& value) {
  for (const FlagSetting& s : kFlagSettings)
    if (s.setting == setting) options.*s.flag = true;
  for (const UnitSetting& s : kUnitSettings)
    if (s.setting == setting) options.*s.unit = static_cast<int>(*value.number);
  switch (setting) {
    case Setting::minimumPrintSeverity:
      options.minimumPrintSeverity = severityOfLevel(value.letter);
      break;
    case Setting::copyFile:
      options.copyFile = std::string(value.name);
      break;
    case Setting::faultHandlerOff:
      options.faultHandler = false;
      break;
    case Setting::lineFeedOnly:
      if (value.number) {
        options.lineFeedOnlyUnits.insert(*value.number);
      } else {
        options.lineFeedOnlyAllUnits = true;
      }
      break;
    case Setting::olderStyleReads:
      options.olderStyleReads = value.letter == '7';
      break;
    default:
      break;  // checkedOnly, and the flags and units above
  }
}

// Grows the record's room in steps of 1024 bytes, as many as the entry needs.
void appendEcho(OptionReading& reading, std::string_view entry) {
  std::size_t needed = reading.echoRecord.size() + entry.size() + 1;
  while (needed > reading.echoCapacity) reading.echoCapacity += echoCapacityStep;
  reading.echoRecord.reserve(reading.echoCapacity);
  reading.echoRecord.append(entry);
  reading.echoRecord.push_back('\t');
}

// The first character after the next list introducer at or after `from`.
std::size_t findListStart(std::string_view text, std::size_t from, Source source) {
  for (std::size_t i = from; i < text.size(); ++i) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("/Wl")) return i + 3;
    if (source == Source::environment && rest.starts_with("-Wl")) return i + 3;
    if (source == Source::commandLine && rest.starts_with(" -Wl")) return i + 4;
  }
  return notFound;
}

class OptionScanner {
 public:
  explicit OptionScanner(OptionReading& reading) : reading_(reading) {}

  // Reads every list of one source up to its end or its first failure.
  // Each list sets the validity flag, so the last list examined decides.
  void scan(std::string_view text, Source source) {
    std::size_t from = 0;
    for (;;) {
      std::size_t listStart = findListStart(text, from, source);
      if (listStart == notFound) return;
      std::optional<std::size_t> listEnd = readList(text, listStart);
      reading_.valid = listEnd.has_value();
      if (!listEnd || *listEnd == text.size()) return;
      from = source == Source::environment ? *listEnd + 1 : *listEnd;
    }
  }

 private:
  // The position of the blank, '/' or end that ends the list; nullopt when
  // the list is invalid. Options before the failure keep their effect.
  std::optional<std::size_t> readList(std::string_view text, std::size_t at) {
    while (!endsList(text, at)) {
      if (text[at] != ',') return std::nullopt;
      std::size_t entryBegin = at++;
      if (at < text.size() && text[at] == '-') entryBegin = at++;
      std::optional<std::size_t> end = readOption(text, at);
      if (!end) return std::nullopt;
      appendEcho(reading_, text.substr(entryBegin, *end - entryBegin));
      at = *end;
    }
    return at;
  }

  // Reads the option whose letter is at `at` and applies it. An option is
  // accepted only when its value is followed by a comma, blank, '/' or the
  // end, so a garbled one ("e10x", "Opx") changes nothing.
  std::optional<std::size_t> readOption(std::string_view text, std::size_t at) {
    if (at == text.size()) return std::nullopt;
    const OptionEntry* entry = findOption(optionTable(), text[at]);
    if (entry != nullptr && entry->form == ValueForm::group) {
      ++at;
      entry = at < text.size() ? findOption(entry->group, text[at]) : nullptr;
    }
    if (entry == nullptr) return std::nullopt;
    std::optional<ParsedValue> parsed = readValue(text, at + 1, *entry);
    if (!parsed || !endsValue(text, parsed->end)) return std::nullopt;
    apply(reading_.options, entry->setting, parsed->value);
    return parsed->end;
  }

  OptionReading& reading_;
};

}  // namespace

OptionReading readOptions(std::optional<std::string_view> runopts, std::string_view commandLine) {
  OptionReading reading;
  reading.echoCapacity = echoCapacityStep;
  reading.echoRecord.reserve(reading.echoCapacity);
  OptionScanner scanner(reading);
  if (runopts && !runopts->empty()) scanner.scan(*runopts, Source::environment);
  // A failure in RUNOPTS does not keep the command line from being read.
  scanner.scan(commandLine, Source::commandLine);
  return reading;
}

std::string commandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) break;
    text += ' ';
    text += argv[i];
  }
  return text;
}

std::string echoText(const OptionReading& reading) {
  if (!reading.options.echo || reading.echoRecord.empty()) return "";
  std::string text = "specified run-time options\n";
  text.append(reading.echoRecord, 0, reading.echoRecord.size() - 1);
  text += '\n';
  return text;
}

}  // namespace vexlo::run
