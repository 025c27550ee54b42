// The manual page documents exactly the options of vexlo-table's table, and
// the README names none that the table lacks, so that an option added,
// renamed or dropped in one place cannot silently stay wrong in another.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/documentation_text.h"
#include "table/command/options.h"

namespace vexlo::table {
namespace {

std::set<std::string> tableOptions() {
  std::set<std::string> names;
  for (const OptionSpec& spec : optionTable()) {
    names.insert("--" + std::string(spec.name));
    if (spec.shortName != '\0') names.insert(std::string{'-', spec.shortName});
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
  for (const OptionSpec& spec : optionTable()) {
    std::string spelled(" --");
    spelled.append(spec.name);
    if (!spec.valueName.empty()) spelled.append("=").append(spec.valueName);
    const std::size_t at = usage.find(spelled);
    ASSERT_NE(at, std::string_view::npos) << spelled;
    const char after = usage[at + spelled.size()];
    EXPECT_TRUE(after == ' ' || after == '\n') << spelled;
  }
}

}  // namespace
}  // namespace vexlo::table
