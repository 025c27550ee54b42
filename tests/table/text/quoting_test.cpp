/*
 * Checks that inQuotes() puts a text between single quotes and escapes control characters and
 * backslashes, while inner quotes and UTF-8 bytes stay as they are.
 */
#include "table/text/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo::table {
namespace {

TEST(Quoting, KeepsAMessageOnOneReadableLine) {
  const struct {
    // A std::string carries its length, so the zero byte in one case does not end the text.
    std::string text;
    const char* shown;
  } cases[] = {
      {"45x", "'45x'"},
      {"", "''"},
      {"45\r", "'45\\r'"},
      {"a\nb\tc", "'a\\nb\\tc'"},
      {std::string("a\0b", 3), "'a\\x00b'"},
      {"\x1b[31m", "'\\x1b[31m'"},
      {"\x7f", "'\\x7f'"},
      {"back\\slash", "'back\\\\slash'"},
      {"it's", "'it's'"},
      {"45\xc2\xb0", "'45\xc2\xb0'"},  // UTF-8 as it is
  };
  for (const auto& c : cases) EXPECT_EQ(inQuotes(c.text), c.shown);
}

}  // namespace
}  // namespace vexlo::table
