// The manual page documents exactly the options of vexlo-table's table, and
// the README names none that the table lacks, so that an option added,
// renamed or dropped in one place cannot silently stay wrong in another; the
// usage and the manual page list the columns of a table of days, a quantity
// added to the library's list among them.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/documentation_text.h"
#include "table/command/options.h"
#include "table/rows/columns.h"

namespace vexlo::table {
namespace {

std::set<std::string> tableOptions() {
  std::set<std::string> names;
  for (const OptionEntry& entry : optionTable()) {
    names.insert("--" + std::string(entry.name));
    if (entry.shortName != '\0') names.insert(std::string{'-', entry.shortName});
  }
  return names;
}

// "--format=" and "--no-header" name --format and --no-header; "-h" names -h.
std::set<std::string> manualPageOptions() {
  std::set<std::string> names;
  for (const std::string& tag :
       support::entryTags(VEXLO_SOURCE_DIR "/man/vexlo-table.1", ".SH OPTIONS")) {
    if (tag.starts_with("-")) names.insert(tag.substr(0, tag.find('=')));
  }
  return names;
}

// The long options the README's section on vexlo-table writes out.
std::set<std::string> readmeOptions() {
  std::set<std::string> names;
  const std::regex option("--[a-z][a-z0-9-]*");
  for (const std::string& line : support::section(support::readLines(VEXLO_SOURCE_DIR "/README.md"),
                                                  "## vexlo-table", "## ")) {
    for (std::sregex_iterator at(line.begin(), line.end(), option), end; at != end; ++at)
      names.insert(at->str());
  }
  return names;
}

// The computed columns of a table of days with dates, in their order.
std::vector<std::string> dailyColumns() {
  const Parsed<TableColumns> columns = chooseColumns({}, true, {});
  EXPECT_TRUE(columns) << columns.problem();
  std::vector<std::string> names;
  if (columns)
    for (const Column& c : columns->chosen) names.emplace_back(nameOf(c.quantity));
  return names;
}

// The names of the usage's first sentence on the columns, "Columns: the
// station file's, then latitude, date (with --year or --dates), doy, ...",
// without what the parentheses say.
std::vector<std::string> usageColumns() {
  const std::string_view usage = usageText();
  const std::string_view opening = "\nColumns: the station file's, then ";
  std::size_t at = usage.find(opening);
  EXPECT_NE(at, std::string_view::npos) << "no Columns paragraph in the usage";
  if (at == std::string_view::npos) return {};
  at += opening.size();
  std::string listed;
  int depth = 0;
  for (; at < usage.size(); ++at) {
    const char c = usage[at];
    if (c == '(') ++depth;
    if (depth == 0 && c == '.') break;
    if (depth == 0) listed += c == '\n' ? ' ' : c;
    if (c == ')') --depth;
  }
  std::vector<std::string> names;
  for (std::size_t from = 0; from <= listed.size();) {
    std::size_t comma = listed.find(',', from);
    if (comma == std::string::npos) comma = listed.size();
    std::string name = listed.substr(from, comma - from);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
    from = comma + 1;
  }
  return names;
}

TEST(TableOptionDocumentation, TheUsageListsTheColumnsOfDays) {
  EXPECT_EQ(usageColumns(), dailyColumns());
}

// The entries of the manual page's OUTPUT section.
TEST(TableOptionDocumentation, TheManualPageDescribesTheColumnsOfDays) {
  EXPECT_EQ(support::entryTags(VEXLO_SOURCE_DIR "/man/vexlo-table.1", ".SH OUTPUT"),
            dailyColumns());
}

TEST(TableOptionDocumentation, TheManualPageHasAnEntryForEachOptionAndNoOther) {
  EXPECT_EQ(manualPageOptions(), tableOptions());
}

TEST(TableOptionDocumentation, TheReadmeNamesOnlyOptionsThatExist) {
  const std::set<std::string> known = tableOptions();
  const std::set<std::string> named = readmeOptions();
  EXPECT_FALSE(named.empty()) << "no options found in the README's section on vexlo-table";
  for (const std::string& name : named) EXPECT_TRUE(known.contains(name)) << name;
}

// A flag takes no value and a valued option names its value; the usage
// shows each as it is spelled.
TEST(TableOptionDocumentation, TheUsageShowsEachOptionAsItIsSpelled) {
  const std::string_view usage = usageText();
  EXPECT_TRUE(usage.starts_with("Usage: vexlo-table [OPTIONS] [LATITUDE...]\n"));
  for (const OptionEntry& entry : optionTable()) {
    std::string spelled(" --");
    spelled.append(entry.name);
    if (!entry.valueName.empty()) spelled.append("=").append(entry.valueName);
    const std::size_t at = usage.find(spelled);
    ASSERT_NE(at, std::string_view::npos) << spelled;
    const char after = usage[at + spelled.size()];
    EXPECT_TRUE(after == ' ' || after == '\n') << spelled;
  }
}

}  // namespace
}  // namespace vexlo::table
