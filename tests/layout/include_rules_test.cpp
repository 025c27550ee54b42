// The rules of the source layout that the compiler cannot see: vexlo-table's
// rooms include only the rooms after them, and only platform/ includes the
// system's own headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace vexlo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(VEXLO_SOURCE_DIR) / "src";

// The rooms of src/table/, each using only those after it.
const std::vector<std::string> kRooms = {"command", "flow", "rows", "sources", "text"};

struct Include {
  fs::path file;
  std::string header;
};

std::vector<Include> includesUnder(const fs::path& folder) {
  std::vector<Include> found;
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (std::regex_search(line, match, include)) found.push_back({entry.path(), match[1]});
    }
  }
  return found;
}

std::size_t roomIndex(const std::string& room) {
  return static_cast<std::size_t>(std::find(kRooms.begin(), kRooms.end(), room) - kRooms.begin());
}

TEST(IncludeRules, TheRoomsOfTheTableIncludeOnlyTheRoomsAfterThem) {
  std::size_t files = 0;
  for (const std::string& room : kRooms) {
    const fs::path folder = kSource / "table" / room;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const Include& include : includesUnder(folder)) {
      ++files;
      if (!include.header.starts_with("table/")) continue;
      const std::string used = include.header.substr(6, include.header.find('/', 6) - 6);
      ASSERT_LT(roomIndex(used), kRooms.size()) << include.file << ": " << include.header;
      EXPECT_GE(roomIndex(used), roomIndex(room)) << include.file << " includes " << include.header;
    }
  }
  EXPECT_GT(files, 0u);
  // Every file of the table is in a room.
  for (const auto& entry : fs::directory_iterator(kSource / "table"))
    EXPECT_TRUE(entry.is_directory() && roomIndex(entry.path().filename()) < kRooms.size())
        << entry.path();
}

TEST(IncludeRules, OnlyThePlatformIncludesTheSystemsHeaders) {
  const std::regex system(R"(^(unistd|fcntl|signal|pthread|poll|dirent|termios|pty)\.h$|^sys/)");
  for (const auto& entry : fs::directory_iterator(kSource)) {
    if (!entry.is_directory() || entry.path().filename() == "platform") continue;
    for (const Include& include : includesUnder(entry.path()))
      EXPECT_FALSE(std::regex_search(include.header, system))
          << include.file << " includes " << include.header;
  }
}

}  // namespace
}  // namespace vexlo
