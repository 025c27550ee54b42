// Arbitrary text through the run-time option scanner. The text up to its
// first NUL is RUNOPTS, the rest the command line; without a NUL there is no
// RUNOPTS and the whole text is the command line.
//
// Checked on every input:
//   - the same texts read twice give the same result;
//   - the echo record is a run of entries, each ended by a tab, each starting
//     with ',' or '-' and taken from the text; a file name may hold a tab, so
//     the entries are told apart on a copy of the text whose tabs are mapped
//     to a byte that does not occur in it, which must read the same;
//   - the settings stay within their value forms, and its room grows in
//     steps of 1024 bytes;
//   - the echo text is the heading and the record without its last tab;
//   - a text without "Wl" changes nothing;
//   - when the texts hold one list only and it is valid, the settings are
//     exactly what its entries make: the entries, each behind a comma, read
//     again as a list of the same source give the same settings and record.
//     Every entry's value ended at a comma, blank, '/' or the end, and ends at
//     a comma or the end in the rebuilt list, so each value reads the same.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/options.h"

namespace {

namespace run = vexlo::run;

[[noreturn]] void fail() { __builtin_trap(); }
void check(bool condition) {
  if (!condition) fail();
}

struct Texts {
  std::optional<std::string> runopts;
  std::string commandLine;
};

run::OptionReading read(const Texts& texts) {
  std::optional<std::string_view> runopts;
  if (texts.runopts) runopts = *texts.runopts;
  return run::readOptions(runopts, texts.commandLine);
}

bool sameReading(const run::OptionReading& a, const run::OptionReading& b) {
  return a.options == b.options && a.valid == b.valid && a.echoRecord == b.echoRecord &&
         a.echoCapacity == b.echoCapacity;
}

std::string mapByte(std::string_view text, char from, char to) {
  std::string result(text);
  for (char& c : result)
    if (c == from) c = to;
  return result;
}

// A byte that neither text holds and that means nothing to the grammar.
std::optional<char> unusedByte(const Texts& texts) {
  std::array<bool, 256> used{};
  const auto mark = [&used](std::string_view text) {
    for (char c : text) used[static_cast<unsigned char>(c)] = true;
  };
  if (texts.runopts) mark(*texts.runopts);
  mark(texts.commandLine);
  for (int b = 0x80; b <= 0xFF; ++b)
    if (!used[static_cast<std::size_t>(b)]) return static_cast<char>(b);
  return std::nullopt;
}

std::vector<std::string> splitEntries(std::string_view record) {
  std::vector<std::string> entries;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i] == '\t') {
      entries.emplace_back(record.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  check(begin == record.size());  // every entry is ended by a tab
  return entries;
}

bool containedIn(const Texts& texts, std::string_view entry) {
  if (texts.runopts && texts.runopts->find(entry) != std::string::npos) return true;
  return texts.commandLine.find(entry) != std::string::npos;
}

void checkSettings(const run::OptionReading& r) {
  const run::RunOptions& o = r.options;
  const int severity = o.minimumPrintSeverity;
  check(severity == 0 || severity == 4 || severity == 8 || severity == 12);
  check(o.diagnosticUnit >= 0 && o.inputUnit >= 0 && o.outputUnit >= 0);
  for (long long unit : o.lineFeedOnlyUnits) check(unit >= 0 && unit <= 2147483647LL);
  if (o.copyFile) {
    check(!o.copyFile->empty());
    check(o.copyFile->find_first_of(", /") == std::string::npos);
  }
  check(r.echoCapacity >= run::echoCapacityStep && r.echoCapacity % run::echoCapacityStep == 0);
  check(r.echoCapacity >= r.echoRecord.size());
  // Grown only as far as the last entry needed.
  check(r.echoCapacity == run::echoCapacityStep ||
        r.echoCapacity - run::echoCapacityStep < r.echoRecord.size());
}

void checkEchoText(const run::OptionReading& r) {
  const std::string text = run::echoText(r);
  if (!r.options.echo || r.echoRecord.empty()) {
    check(text.empty());
    return;
  }
  const std::string expected =
      "specified run-time options\n" + r.echoRecord.substr(0, r.echoRecord.size() - 1) + "\n";
  check(text == expected);
}

// The entries of a reading whose texts hold no tab, checked one by one.
std::vector<std::string> checkedEntries(const run::OptionReading& r, const Texts& texts) {
  std::vector<std::string> entries = splitEntries(r.echoRecord);
  for (const std::string& entry : entries) {
    check(entry.size() >= 2);
    check(entry[0] == ',' || entry[0] == '-');
    check(containedIn(texts, entry));
  }
  return entries;
}

// Every place where a list may start, whichever source the text is.
std::size_t introducers(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 3 <= text.size(); ++i)
    if (text.substr(i, 3) == "-Wl" || text.substr(i, 3) == "/Wl") ++count;
  return count;
}

// The entries rebuilt into one list; an entry whose minus sign was skipped
// gets its comma back.
std::string rebuiltList(const std::vector<std::string>& entries) {
  std::string list = "-Wl";
  for (const std::string& entry : entries) {
    if (entry[0] == '-') list += ',';
    list += entry;
  }
  return list;
}

void checkRoundTrip(const run::OptionReading& r, const Texts& texts,
                    const std::vector<std::string>& entries) {
  const std::size_t inRunopts = texts.runopts ? introducers(*texts.runopts) : 0;
  const std::size_t inCommandLine = introducers(texts.commandLine);
  if (!r.valid || inRunopts + inCommandLine != 1) return;
  Texts again;
  if (inRunopts == 1) {
    again.runopts = rebuiltList(entries);
  } else {
    again.commandLine = " " + rebuiltList(entries);
  }
  const run::OptionReading reread = read(again);
  check(reread.valid);
  check(reread.options == r.options);
  check(reread.echoRecord == r.echoRecord);
}

Texts split(std::string_view input) {
  Texts texts;
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) {
    texts.commandLine = std::string(input);
  } else {
    texts.runopts = std::string(input.substr(0, nul));
    texts.commandLine = std::string(input.substr(nul + 1));
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Texts texts = split(std::string_view(reinterpret_cast<const char*>(data), size));

  const run::OptionReading reading = read(texts);
  check(sameReading(reading, read(texts)));
  checkSettings(reading);
  checkEchoText(reading);
  if (!reading.echoRecord.empty()) check(reading.echoRecord.back() == '\t');

  const bool mentionsList = (texts.runopts && texts.runopts->find("Wl") != std::string::npos) ||
                            texts.commandLine.find("Wl") != std::string::npos;
  if (!mentionsList) {
    check(reading.valid && reading.echoRecord.empty() && reading.options == run::RunOptions{});
    return 0;
  }

  const std::optional<char> spare = unusedByte(texts);
  if (!spare) return 0;
  Texts mapped = texts;
  if (mapped.runopts) mapped.runopts = mapByte(*mapped.runopts, '\t', *spare);
  mapped.commandLine = mapByte(mapped.commandLine, '\t', *spare);
  const run::OptionReading mappedReading = read(mapped);
  const std::vector<std::string> entries = checkedEntries(mappedReading, mapped);

  // The tab is an ordinary character everywhere it can be accepted.
  check(mappedReading.valid == reading.valid);
  check(mapByte(mappedReading.echoRecord, *spare, '\t') == reading.echoRecord);
  run::RunOptions unmapped = mappedReading.options;
  if (unmapped.copyFile) unmapped.copyFile = mapByte(*unmapped.copyFile, *spare, '\t');
  check(unmapped == reading.options);

  checkRoundTrip(mappedReading, mapped, entries);
  return 0;
}
