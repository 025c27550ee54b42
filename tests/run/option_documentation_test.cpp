// Every option of the program's table, group members included, has an entry
// of its own in the manual page's OPTIONS section and in the table of
// docs/run-time-options.md, so that neither can silently leave one out.
#include "run/option_table.h"

#include <gtest/gtest.h>

#include "support/documentation_text.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexlo::run {
namespace {

using support::anyNames;
using support::readLines;
using support::section;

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

TEST(OptionDocumentation, EveryOptionIsAnEntryOfTheManualPage) {
  const std::vector<std::string> tags =
      support::entryTags(VEXLO_SOURCE_DIR "/man/vexlo.1", ".SH OPTIONS");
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
