#include "table/rows/table_jobs.h"

#include <algorithm>

namespace vexlo::table {
namespace {

// The room a row asks for beyond its text while it is written (rows.cpp):
// a batch's buffer has room for its last year's rows from the start, with
// half a batch for rows longer than guessed, so that it seldom grows.
// The values of a row of the default columns in csv come to about 100
// bytes; the guess only decides where a batch ends and a job is cut.
constexpr std::size_t kBytesPerRow = 100;
// The rows of a year in any style, with their room, unless a station's
// columns make them longer.
constexpr std::size_t kAloneBytes = 2 * kRowRoom * (kMostDaysInYear + 1);

std::int32_t dayCount(const TableJob& job) {
  return job.lastDOY < job.firstDOY ? 0 : job.lastDOY - job.firstDOY + 1;
}

std::span<const std::string> stationTextsOf(const TableJob& job) {
  return job.stationTexts ? std::span<const std::string>(*job.stationTexts)
                          : std::span<const std::string>();
}

}  // namespace

TableJobs::TableJobs(TableSettings settings)
    : plan_(std::make_shared<const RowPlan>(std::move(settings.style))),
      solar_(settings.solar),
      periods_(settings.periods) {
  for (std::size_t i = 0; i < plan_->style().columns.size(); ++i)
    sameRowBytes_ += plan_->beforeText(i).size();
}

std::int32_t TableJobs::periodsPerDay() const {
  return periods_ ? kMinutesPerDay / periods_->minutes : 1;
}

std::size_t TableJobs::bytesPerRow(const TableJob& job) const {
  std::size_t bytes = kBytesPerRow + sameRowBytes_;
  if (job.stationTexts)
    for (const Column& column : plan_->style().columns)
      if (column.isStation() && column.station < job.stationTexts->size())
        bytes += (*job.stationTexts)[column.station].size();
  return bytes;
}

std::size_t TableJobs::estimatedBytes(const TableJob& job) const {
  return static_cast<std::size_t>(dayCount(job)) * static_cast<std::size_t>(periodsPerDay()) *
         bytesPerRow(job);
}

std::size_t TableJobs::writingRoom(const TableJob& job) const {
  // A few weeks of periods: their room is small.
  if (periods_) return 0;
  return static_cast<std::size_t>(dayCount(job)) * kRowRoom + kRowRoom;
}

std::size_t TableJobs::mostWritingRoom() const { return kRowRoom * (kMostDaysInYear + 1); }

std::size_t TableJobs::aloneBytes() const { return kAloneBytes; }

std::int32_t TableJobs::daysPerPiece(const TableJob& job, std::size_t bytes) const {
  const std::size_t dayBytes = static_cast<std::size_t>(periodsPerDay()) * bytesPerRow(job);
  std::size_t days = std::max<std::size_t>(1, bytes / dayBytes);
  if (periods_) days = std::min<std::size_t>(days, std::max(1, kPeriodsPerPiece / periodsPerDay()));
  return static_cast<std::int32_t>(std::min<std::size_t>(days, kMostDaysInYear));
}

std::optional<PolarStop> TableJobs::compute(const TableJob& job, Scratch& scratch,
                                            TextBuffer& out) const {
  return periods_ ? computePeriods(job, scratch, out) : computeDays(job, scratch, out);
}

// The rows of the job's days. Under stop the days from the first up to the
// job's last are computed as given days (vexlo::computeDays), whose outcome
// names the first polar day among them: the rows may start after a polar
// day of the year, and end at the first one among their own. Days before
// that hold what nan gives them, the whole year's SUMH and P included.
std::optional<PolarStop> TableJobs::computeDays(const TableJob& job, Scratch& scratch,
                                                TextBuffer& out) const {
  SolarCalendarYear& year = scratch.year;
  std::int32_t stopDay = 0;
  PolarSide side = PolarSide::none;
  if (solar_.polar != PolarPolicy::stop) {
    computeCalendarYear(job.latitude, job.year, solar_, year);
  } else {
    const std::int32_t through = std::max(job.lastDOY, job.throughDOY);
    const std::size_t count = through < job.firstDOY ? 0 : through - job.firstDOY + 1;
    for (std::size_t i = 0; i < count; ++i)
      scratch.days[i] = {job.year, job.firstDOY + static_cast<std::int32_t>(i)};
    // The columns of the year from element firstDOY - 1 on, where those days
    // belong.
    YearColumns columns = columnsOf(year);
    const std::size_t offset = job.firstDOY < 1 ? 0 : job.firstDOY - 1;
    columns.DOY += offset;
    for (const DailyQuantity& quantity : kDailyQuantities) columns.*quantity.column += offset;
    year.LATITUDE = job.latitude;
    year.year = job.year;
    year.days = daysInYear(job.year);
    const YearOutcome outcome = vexlo::computeDays(
        job.latitude, std::span<const CalendarDay>(scratch.days.data(), count), solar_, columns);
    if (outcome.stopDay != 0) {
      stopDay = job.firstDOY + outcome.stopDay - 1;
      side = outcome.stoppedAt;
    }
  }
  // A polar day after this piece's days still takes the shares from its rows.
  const bool stopsHere = stopDay != 0 && stopDay <= job.lastDOY;
  scratch.rows.appendRows(out, *plan_, year, job.firstDOY, stopsHere ? stopDay - 1 : job.lastDOY,
                          stopDay == 0, stationTextsOf(job));
  if (!stopsHere) return std::nullopt;
  return PolarStop{stopDay, side};
}

// The periods of the job's days; under stop they end before the first day
// without sunrise or sunset, which is returned.
std::optional<PolarStop> TableJobs::computePeriods(const TableJob& job, Scratch& scratch,
                                                   TextBuffer& out) const {
  const PeriodsOutcome outcome = scratch.periods.appendRows(
      out, *plan_, *periods_,
      {job.latitude, job.longitude, job.year, job.firstDOY, job.lastDOY, stationTextsOf(job)});
  if (outcome.stopPeriod == 0) return std::nullopt;
  const std::int32_t day =
      job.firstDOY + static_cast<std::int32_t>(outcome.stopPeriod - 1) / periodsPerDay();
  return PolarStop{day, outcome.noSunrise ? PolarSide::noSunrise : PolarSide::noSunset};
}

}  // namespace vexlo::table
