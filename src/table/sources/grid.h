#pragma once
// A grid of latitudes, START:STOP:STEP: the points START, START+STEP,
// START+2*STEP, ... as long as they do not pass STOP, computed exactly in
// decimal. Each point is handed on as its decimal text, which then reads as
// any latitude text does:
//   "-90:90:0.01" gives "-90", "-89.99", ..., "-0.01", "0", "0.01", ..., "90"
//   "10:0:-2.5"   gives "10", "7.5", "5", "2.5", "0"
//   "0:1:0.3"     gives "0", "0.3", "0.6", "0.9"
// START and STOP are plain decimal numbers from -90 to 90; STEP is one that
// is not zero and leads from START towards STOP (any STEP will do when they
// are equal). The three have at most 30 digits after the point between them.
#include <optional>
#include <string>
#include <string_view>

#include "table/text/parsed.h"

namespace vexlo::table {

__extension__ typedef __int128 GridInteger;

class Grid {
 public:
  // The grid, or what is wrong with the text (for a message).
  static Parsed<Grid> parse(std::string_view text);

  // The text of the next point; nothing once the grid is walked.
  std::optional<std::string> next();

 private:
  // Every value is a count of units of 10^-scale_.
  Grid(GridInteger start, GridInteger stop, GridInteger step, int scale);

  GridInteger point_;
  GridInteger stop_;
  GridInteger step_;
  int scale_;
  bool done_ = false;
};

}  // namespace vexlo::table
