#pragma once
// The jobs of vexlo-table: the rows of one latitude over some days of one
// calendar year, as the pipeline (flow/pipeline.h) computes them. A job
// whose rows are long (a station file of many columns) is cut into pieces
// of whole days whose rows fill about a batch: 65534 columns in jsonl make
// a row of about 1.2 MB, so a year is cut into pieces of a day, and what is
// in flight stays some tens of mebibytes instead of a year a job. The
// pieces' rows are together the job's bytes: under --polar=stop a piece
// looks for the polar day up to the job's last day, so that one before the
// piece that stops writes no shares either.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "table/rows/hourly_rows.h"
#include "table/rows/rows.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace vexlo::table {

// The rows of one latitude over days firstDOY to lastDOY of one calendar
// year (a table without dates has the 365 days of a common year).
struct TableJob {
  float latitude = 0.0f;
  std::string text;   // as given, for a message
  std::string place;  // where it was read, as a message starts: "standard input, line 7: "
  std::int32_t year = 1;
  std::int32_t firstDOY = 1;
  std::int32_t lastDOY = kDaysInYear;
  // The last day of the job a piece was cut from (0: lastDOY): under
  // --polar=stop a polar day up to it takes the shares from the piece's rows.
  std::int32_t throughDOY = 0;
  // The station's fields in the table's format; none without a station file.
  std::shared_ptr<const std::vector<std::string>> stationTexts;
  float longitude = 0.0f;  // for the periods of --hourly
};

// Where --polar=stop ended a job: the first day without sunrise or sunset
// among its days, and which of the two it lacks.
struct PolarStop {
  std::int32_t day = 0;
  PolarSide side = PolarSide::none;
};

// How the days are computed and written.
struct TableSettings {
  RowStyle style;
  SolarOptions solar;
  // With --hourly: the rows are the periods of the days (hourly_rows.h).
  std::optional<PeriodOptions> periods = std::nullopt;
};

// The periods of --hourly a piece has at most, unless one day has more:
// a few weeks of hours, so that the stations' days spread over the jobs.
inline constexpr std::int32_t kPeriodsPerPiece = 1024;

// The work of the pipeline (flow::BatchWork) for a table's jobs.
class TableJobs {
 public:
  using Job = TableJob;
  using Stop = PolarStop;
  // What a computing thread formats rows with.
  struct Scratch {
    SolarCalendarYear year;  // kept, so that no call clears a new one
    YearText rows;
    PeriodText periods;                               // instead of rows, with --hourly
    std::array<CalendarDay, kMostDaysInYear> days{};  // the days looked at under stop
  };

  explicit TableJobs(TableSettings settings);

  std::size_t estimatedBytes(const TableJob& job) const;
  std::size_t writingRoom(const TableJob& job) const;
  std::size_t mostWritingRoom() const;
  std::size_t aloneBytes() const;
  // The days of a piece whose rows are likely within `bytes`: one at least,
  // and with --hourly no more than kPeriodsPerPiece periods.
  std::int32_t daysPerPiece(const TableJob& job, std::size_t bytes) const;

  // The job in pieces of daysPerPiece() days, in order, to `each` until it
  // returns false (then false).
  template <class Each>
  bool cut(TableJob job, std::size_t bytes, Each&& each) const {
    const std::int32_t days = daysPerPiece(job, bytes);
    if (job.lastDOY - job.firstDOY < days) return each(std::move(job));
    const std::int32_t through = job.throughDOY != 0 ? job.throughDOY : job.lastDOY;
    for (std::int32_t first = job.firstDOY; first <= job.lastDOY; first += days) {
      TableJob piece = job;
      piece.firstDOY = first;
      piece.lastDOY = std::min(job.lastDOY, first + days - 1);
      piece.throughDOY = through;
      if (!each(std::move(piece))) return false;
    }
    return true;
  }

  // The job's rows behind `out`; under --polar=stop they end before the
  // first day without sunrise or sunset, which is returned.
  std::optional<PolarStop> compute(const TableJob& job, Scratch& scratch, TextBuffer& out) const;

 private:
  std::size_t bytesPerRow(const TableJob& job) const;
  std::int32_t periodsPerDay() const;
  std::optional<PolarStop> computeDays(const TableJob& job, Scratch& scratch,
                                       TextBuffer& out) const;
  std::optional<PolarStop> computePeriods(const TableJob& job, Scratch& scratch,
                                          TextBuffer& out) const;

  std::shared_ptr<const RowPlan> plan_;  // shared by copies of the work
  SolarOptions solar_;
  std::optional<PeriodOptions> periods_;
  std::size_t sameRowBytes_ = 0;  // the punctuation and keys of a row
};

}  // namespace vexlo::table
