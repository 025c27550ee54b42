// Every option of the program's table, group members included, has an entry
// of its own in the manual page's OPTIONS section and in the table of
// docs/run-time-options.md, so that neither can silently leave one out.
#include "run/option_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexlo::run {
namespace {

std::vector<std::string> optionNames() {
  std::vector<std::string> names;
  for (const OptionEntry& entry : optionTable()) {
    if (entry.form != ValueForm::group) {
      names.emplace_back(1, entry.letter);
      continue;
    }
    for (const OptionEntry& member : entry.group) names.push_back({entry.letter, member.letter});
  }
  return names;
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines from the one starting with `heading` up to the next one starting
// with `next`.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading,
                                 const std::string& next) {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.starts_with(heading)) {
      inside = true;
    } else if (inside && line.starts_with(next)) {
      break;
    } else if (inside) {
      found.push_back(line);
    }
  }
  return found;
}

// Roff text without the escapes that can stand inside an option's name.
std::string plainRoff(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '&')) {
      if (text[i + 1] == '-') out += '-';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The arguments of a macro line, double quotes grouping blanks.
std::vector<std::string> macroArguments(const std::string& rest) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : rest) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The texts set in bold on one roff line: the arguments that .B, .BR, .BI,
// .RB and .IB set in bold, and every \fB...\fP span.
std::vector<std::string> boldTexts(const std::string& line) {
  std::vector<std::string> bold;
  auto alternate = [&](const std::string& rest, std::size_t first) {
    std::vector<std::string> words = macroArguments(rest);
    for (std::size_t i = first; i < words.size(); i += 2) bold.push_back(words[i]);
  };
  if (line.starts_with(".B ")) bold.push_back(line.substr(3));
  if (line.starts_with(".BR ") || line.starts_with(".BI ")) alternate(line.substr(4), 0);
  if (line.starts_with(".RB ") || line.starts_with(".IB ")) alternate(line.substr(4), 1);
  for (std::size_t at = line.find("\\fB"); at != std::string::npos; at = line.find("\\fB", at)) {
    at += 3;
    bold.push_back(line.substr(at, line.find("\\f", at) - at));
  }
  for (std::string& text : bold) text = plainRoff(text);
  return bold;
}

// `text` names the option when it starts with the name and no letter
// follows ("Rm:", "X7" and "b" name Rm, X and b; "Re" does not name R).
bool names(const std::string& text, const std::string& option) {
  if (!text.starts_with(option)) return false;
  if (text.size() == option.size()) return true;
  const char after = text[option.size()];
  return !((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z'));
}

bool anyNames(const std::vector<std::string>& texts, const std::string& option) {
  for (const std::string& text : texts)
    if (names(text, option)) return true;
  return false;
}

TEST(OptionDocumentation, EveryOptionIsAnEntryOfTheManualPage) {
  const std::vector<std::string> options =
      section(readLines(VEXLO_SOURCE_DIR "/man/vexlo.1"), ".SH OPTIONS", ".SH ");
  ASSERT_FALSE(options.empty()) << "no OPTIONS section";
  // The tag of a .TP (or .TQ) entry is the line after it.
  std::vector<std::string> tags;
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i].starts_with(".TP") || options[i].starts_with(".TQ")) {
      for (std::string& text : boldTexts(options[i + 1])) tags.push_back(text);
    }
  }
  for (const std::string& option : optionNames()) {
    EXPECT_TRUE(anyNames(tags, option)) << "no entry for option " << option;
  }
}

TEST(OptionDocumentation, EveryOptionIsARowOfTheOptionsPage) {
  const std::vector<std::string> options = section(
      readLines(VEXLO_SOURCE_DIR "/docs/run-time-options.md"), "## Run-time options", "## ");
  ASSERT_FALSE(options.empty()) << "no section on run-time options";
  // The code spans of each table row's first cell.
  std::vector<std::string> spans;
  for (const std::string& line : options) {
    if (!line.starts_with("| ")) continue;
    const std::string cell = line.substr(2, line.find(" |", 1) - 2);
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      spans.push_back(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
  }
  for (const std::string& option : optionNames()) {
    EXPECT_TRUE(anyNames(spans, option)) << "no row for option " << option;
  }
}

}  // namespace
}  // namespace vexlo::run
