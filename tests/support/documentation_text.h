#pragma once
// Reading the documentation as text, for the tests that check it against the
// programs' option tables: lines, sections, and the words a manual page sets
// in bold.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace vexlo::support {

inline std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines from the one starting with `heading` up to the next one starting
// with `next`.
inline std::vector<std::string> section(const std::vector<std::string>& lines,
                                        const std::string& heading, const std::string& next) {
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
inline std::string plainRoff(std::string text) {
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
inline std::vector<std::string> macroArguments(const std::string& rest) {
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
inline std::vector<std::string> boldTexts(const std::string& line) {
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
inline bool names(const std::string& text, const std::string& option) {
  if (!text.starts_with(option)) return false;
  if (text.size() == option.size()) return true;
  const char after = text[option.size()];
  return !((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z'));
}

inline bool anyNames(const std::vector<std::string>& texts, const std::string& option) {
  for (const std::string& text : texts)
    if (names(text, option)) return true;
  return false;
}

// The bold texts of the tags of the .TP (and .TQ) entries of one section of
// a manual page: the option names it documents.
inline std::vector<std::string> entryTags(const std::string& page, const std::string& heading) {
  const std::vector<std::string> lines = section(readLines(page), heading, ".SH ");
  EXPECT_FALSE(lines.empty()) << "no " << heading << " section in " << page;
  std::vector<std::string> tags;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].starts_with(".TP") || lines[i].starts_with(".TQ")) {
      for (std::string& text : boldTexts(lines[i + 1])) tags.push_back(text);
    }
  }
  return tags;
}

}  // namespace vexlo::support
