/*
 * Computes the et values of weather rows and writes them as csv, tsv or jsonl. The requested
 * columns first become a layout, in which each column is a kind and an index into the data of that
 * kind. WeatherJobs builds the punctuation between columns from that layout once, and compute then
 * turns each row into a record, runs every chosen method on it and writes the columns in layout
 * order. Method columns are stored as positions in the method list, so the settings must hold the
 * same methods in the same order as when the layout was chosen. Hourly rows take their starting
 * fcd from the job, not from the row computed before them.
 */
#include "table/rows/weather_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numbers/number_format.h"
#include "table/text/field_text.h"
#include "table/text/quoting.h"
#include "table/text/weather_time.h"

namespace vexlo::table {
namespace {

// The name is what --et= takes, the column is the heading in the table.
struct MethodEntry {
  std::string_view name;
  std::string_view column;
  et::Method method;
};
// A method without an entry here gets an empty heading from methodColumn and cannot be found by
// name.
constexpr MethodEntry kMethods[] = {
    {"short", "etos", et::Method::asceShort},
    {"tall", "etrs", et::Method::asceTall},
    {"fao56", "et0_fao56", et::Method::fao56},
    {"hargreaves", "et0_hargreaves", et::Method::hargreaves},
    {"priestley-taylor", "et_priestley_taylor", et::Method::priestleyTaylor},
};

constexpr std::size_t kTerms = std::size(kWeatherTermNames);
// The flags of a row, in their order: the lacking inputs first.
constexpr std::string_view kFlagNames[] = {
    "missing:tmax", "missing:tmin", "missing:t",    "missing:ea", "missing:rs", "missing:u2",
    "estimated:rs", "estimated:ea", "estimated:u2", "ea_capped",  "rh_clamped", "fcd_carried"};
// The flags before this index are bits 0 to 5 of the lackingInputs mask, so Lacking must keep
// their order: bit 4 is missing:rs. The flags from here on come from the array in compute.
constexpr std::size_t kFlagEstimatedRs = 6;
// All twelve names (129 bytes), eleven semicolons and two JSON quotes come to 142 bytes for one
// flags column. Count again when a flag is added.
constexpr std::size_t kLongestFlags = 160;

// NaN marks a value the row does not have, so a zero counts as given.
bool given(const WeatherRow& row, WeatherVariable v) { return !std::isnan(row[v]); }

// The terms of one method on one row, in the order of kWeatherTermNames.
struct RowTerms {
  // Filled by position and indexed directly by term columns. A term left out of an initializer
  // would still compile, shift the later values and leave a zero at the end.
  double value[kTerms];
  double ET = et::kMissing;
  bool estimatedRs = false, estimatedEa = false, estimatedU2 = false;
  bool eaCapped = false, fcdCarried = false;
};

// The last false is fcdCarried, which exists only for hours.
RowTerms fromDay(const et::DailyTerms& t) {
  return {{t.pressure, t.gamma, t.es, t.ea, t.slope, t.u2, t.RA, t.N, t.RSO, t.RS, t.fcd, t.RNS,
           t.RNL, t.RN, t.G},
          t.ET,
          t.radiationSource == et::RadiationSource::temperature,
          t.humiditySource == et::HumiditySource::minimumTemperature,
          t.windAssumed,
          t.eaCapped,
          false};
}

// Hourly terms have no N, and kMissing holds its place so that RSO and the terms after it stay
// under their own names. rs and ea are never marked as estimated for an hour, in line with
// lackingInputs.
RowTerms fromHour(const et::HourlyTerms& t) {
  return {{t.pressure, t.gamma, t.es, t.ea, t.slope, t.u2, t.RA, et::kMissing, t.RSO, t.RS, t.fcd,
           t.RNS, t.RNL, t.RN, t.G},
          t.ET,
          false,
          false,
          t.windAssumed,
          t.eaCapped,
          t.fcdCarried};
}

// The wind as the row gives it: u2 itself at 2 m, else uz at the station's
// height.
template <class Record>
void takeWind(const WeatherRow& row, const WeatherStation& station, Record& r) {
  using V = WeatherVariable;
  if (given(row, V::u2)) {
    r.wind = row[V::u2];
    r.windHeight = 2.0;
  } else {
    // With neither wind given, this passes on the NaN of uz.
    r.wind = row[V::uz];
    r.windHeight = station.windHeight;
  }
}

// Absent values go into the record as NaN. Only rhmean over rh, and u2 over uz, are decided here.
et::DailyRecord dailyRecord(const WeatherRow& row, const WeatherStation& station) {
  using V = WeatherVariable;
  et::DailyRecord r;
  r.tmax = row[V::tmax];
  r.tmin = row[V::tmin];
  // A day's rh is its mean.
  r.humidity = {row[V::tdew], row[V::q], row[V::rhmax], row[V::rhmin],
                given(row, V::rhmean) ? row[V::rhmean] : row[V::rh]};
  r.ea = row[V::ea];
  r.rs = row[V::rs];
  r.sunshineHours = row[V::n];
  takeWind(row, station, r);
  return r;
}

et::HourlyRecord hourlyRecord(const WeatherRow& row, const WeatherStation& station) {
  using V = WeatherVariable;
  et::HourlyRecord r;
  r.T = row[V::t];
  r.humidity = {row[V::tdew], row[V::q], row[V::rh]};
  r.ea = row[V::ea];
  r.rs = row[V::rs];
  takeWind(row, station, r);
  return r;
}

// Copies exactly the text's bytes and returns where the next piece goes; the caller must have
// asked for the room.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

std::string_view methodColumn(et::Method method) {
  for (const MethodEntry& entry : kMethods)
    if (entry.method == method) return entry.column;
  return {};
}

std::optional<et::Method> methodOfName(std::string_view name) {
  for (const MethodEntry& entry : kMethods)
    if (entry.name == name) return entry.method;
  return std::nullopt;
}

// A method added later counts as hourly unless it is excluded here.
bool hasHourlyForm(et::Method method) {
  return method != et::Method::hargreaves && method != et::Method::priestleyTaylor;
}

// Names in the list are tried as time, station, station columns, terms, flags, methods and finally
// columns of the weather file, so a file column that shares a name with a table column cannot be
// passed through. The first unknown name fails the whole list.
Parsed<WeatherLayout> chooseWeatherColumns(const WeatherHeader& header,
                                           const std::vector<et::Method>& methods,
                                           const std::optional<std::string>& stationColumn,
                                           const std::optional<std::string>& list) {
  WeatherLayout layout;
  using Kind = WeatherColumn::Kind;
  // Columns and names grow together, so position i means the same column in both. The constructor
  // and weatherHeaderLine rely on this.
  const auto add = [&](Kind kind, std::size_t index, std::string_view name) {
    layout.columns.push_back({kind, index});
    layout.names.emplace_back(name);
  };
  if (!list) {
    add(Kind::time, 0, header.timeName);
    if (stationColumn) add(Kind::station, 0, *stationColumn);
    for (std::size_t m = 0; m < methods.size(); ++m) add(Kind::method, m, methodColumn(methods[m]));
    add(Kind::flags, 0, "flags");
    return layout;
  }
  std::string_view rest = *list;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    // Returns the size of the array when the name is not in it, hence the comparisons with the
    // size below.
    const auto find = [&](auto& names) -> std::size_t {
      return static_cast<std::size_t>(std::find(std::begin(names), std::end(names), name) -
                                      std::begin(names));
    };
    std::size_t i = 0;
    if (name == header.timeName) {
      add(Kind::time, 0, name);
    } else if (stationColumn && name == *stationColumn) {
      // Whatever the file calls this column, its text is the station's texts[0], the slot that the
      // first of kWeatherStationColumns also uses.
      add(Kind::station, 0, name);
    } else if (!name.empty() &&
               (i = find(kWeatherStationColumns)) < std::size(kWeatherStationColumns)) {
      add(Kind::station, i, name);
    } else if ((i = find(kWeatherTermNames)) < kTerms) {
      add(Kind::term, i, name);
    } else if (name == "flags") {
      add(Kind::flags, 0, name);
    } else {
      bool found = false;
      for (std::size_t m = 0; m < methods.size() && !found; ++m)
        if (methodColumn(methods[m]) == name) {
          add(Kind::method, m, name);
          found = true;
        }
      // Runs before the file's columns are searched: asking for etrs when only short was chosen
      // fails with the hint --et=tall, even if the weather file has an etrs column.
      for (const MethodEntry& entry : kMethods)
        if (!found && entry.column == name)
          return failed("invalid column " + inQuotes(name) +
                        " for --columns: give --et=" + std::string(entry.name) + " for it");
      const auto key = std::find(header.keys.begin(), header.keys.end(), name);
      if (!found && key != header.keys.end()) {
        // The index is the place in passedColumns, taken before the push below, and not the place
        // in the file. A row's passed texts must follow the order of passedColumns.
        add(Kind::passed, layout.passedColumns.size(), name);
        layout.passedColumns.push_back(static_cast<std::size_t>(key - header.keys.begin()));
        found = true;
      }
      if (!found)
        return failed("invalid column " + inQuotes(name) +
                      " for --columns: not a column of the table or of the weather file");
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return layout;
}

// An input is lacking only when none of the values it can be had from is given. A day with just
// tmax and tmin under fao56 lacks ea, rs and u2; with estimate it lacks nothing.
std::uint32_t lackingInputs(const WeatherRow& row, et::Method method, bool hourly, bool estimate) {
  using V = WeatherVariable;
  const auto bit = [](Lacking l) { return std::uint32_t{1} << static_cast<unsigned>(l); };
  std::uint32_t lacking = 0;
  const bool wind = given(row, V::u2) || given(row, V::uz) || estimate;
  // For hours, estimate makes up for wind alone; humidity and rs must be in the row.
  if (hourly) {
    if (!given(row, V::t)) lacking |= bit(Lacking::t);
    if (!(given(row, V::ea) || given(row, V::tdew) || given(row, V::q) || given(row, V::rh)))
      lacking |= bit(Lacking::ea);
    if (!given(row, V::rs)) lacking |= bit(Lacking::rs);
    if (!wind) lacking |= bit(Lacking::u2);
    return lacking;
  }
  const bool tmax = given(row, V::tmax), tmin = given(row, V::tmin);
  if (!tmax) lacking |= bit(Lacking::tmax);
  if (!tmin) lacking |= bit(Lacking::tmin);
  if (method == et::Method::hargreaves) return lacking;
  const bool humidity = given(row, V::ea) || given(row, V::tdew) || given(row, V::q) ||
                        given(row, V::rhmax) || given(row, V::rhmean) || given(row, V::rh) ||
                        (estimate && tmin);
  if (!humidity) lacking |= bit(Lacking::ea);
  // Estimating rs takes both temperatures, so with estimate on, a day without tmin, rs and n is
  // flagged for tmin and for rs.
  if (!(given(row, V::rs) || given(row, V::n) || (estimate && tmax && tmin)))
    lacking |= bit(Lacking::rs);
  if (method != et::Method::priestleyTaylor && !wind) lacking |= bit(Lacking::u2);
  return lacking;
}

WeatherJobs::WeatherJobs(WeatherSettings settings)
    : settings_(std::make_shared<const WeatherSettings>(std::move(settings))) {
  const WeatherSettings& s = *settings_;
  const char delimiter = s.format == Format::tsv ? '\t' : ',';
  for (std::size_t i = 0; i < s.layout.columns.size(); ++i) {
    std::string before;
    if (s.format == Format::jsonl) {
      before = (i == 0 ? "{" : ",") + *fieldText(s.layout.names[i], Format::jsonl) + ":";
    } else if (i > 0) {
      before = std::string(1, delimiter);
    }
    sameRowBytes_ += before.size();
    before_.push_back(std::move(before));
  }
  // The opening brace comes with the first column, so a jsonl row without columns needs both
  // braces here.
  rowEnd_ = s.format == Format::jsonl ? (s.layout.columns.empty() ? "{}\n" : "}\n") : "\n";
  sameRowBytes_ += rowEnd_.size();
}

// A guess of 12 bytes a column, for sizing only; compute asks for its writing room separately.
std::size_t WeatherJobs::rowEstimate(const WeatherRow& row) const {
  std::size_t bytes = sameRowBytes_ + settings_->layout.columns.size() * 12;
  for (const std::string& text : row.passed) bytes += text.size();
  return bytes;
}

std::size_t WeatherJobs::estimatedBytes(const WeatherJob& job) const {
  std::size_t bytes = 0;
  for (const WeatherRow& row : job.rows) bytes += rowEstimate(row);
  return bytes;
}

std::size_t WeatherJobs::writingRoom(const WeatherJob&) const {
  return sameRowBytes_ + settings_->layout.columns.size() * numbers::kLongestNumber + kLongestFlags;
}

// Computes the hour with the first method just to move the state on, and drops the terms. At least
// one method must be chosen.
double WeatherJobs::fcdAfter(const WeatherRow& row, const WeatherStation& station,
                             double before) const {
  const WeatherSettings& s = *settings_;
  et::Options options = s.options;
  options.method = s.methods.front();
  et::HourlyState state{before};
  et::computeHour(station.place, periodStartOf(row.time, s.labelledByEnd), row.time.utcOffset,
                  hourlyRecord(row, station), options, state);
  return state.fcd;
}

// The job's rows, stations and, for hours, fcd are parallel and indexed by the same r. When a row
// stops the job, the rows before it are already in out.
std::optional<WeatherStop> WeatherJobs::compute(const WeatherJob& job, Scratch&,
                                                TextBuffer& out) const {
  const WeatherSettings& s = *settings_;
  const bool json = s.format == Format::jsonl;
  const std::string_view missing = json ? "null" : "";
  std::vector<RowTerms> terms(s.methods.size());
  for (std::size_t r = 0; r < job.rows.size(); ++r) {
    const WeatherRow& row = job.rows[r];
    const WeatherStation& station = *job.stations[r];
    et::Options options = s.options;
    if (s.hourly) {
      const et::HourlyRecord record = hourlyRecord(row, station);
      const PeriodStart start = periodStartOf(row.time, s.labelledByEnd);
      for (std::size_t m = 0; m < s.methods.size(); ++m) {
        options.method = s.methods[m];
        // Each method starts from a fresh copy of the row's fcd, so what one method leaves in the
        // state does not reach the next.
        et::HourlyState state{job.fcd[r]};
        terms[m] = fromHour(
            et::computeHour(station.place, start, row.time.utcOffset, record, options, state));
      }
    } else {
      const CalendarDay day = calendarDay(row.time.date);
      // One-element columns: the day's RA and N (from the H column) are written straight into
      // these two floats.
      float RA = 0.0f, N = 0.0f;
      YearColumns solar;
      solar.RA = &RA;
      solar.H = &N;
      vexlo::computeDays(station.place.LATITUDE, std::span(&day, 1), s.options.solar, solar);
      const double n = row[WeatherVariable::n];
      // False when n is NaN, so rows without sunshine hours pass. The check applies whichever
      // methods are chosen.
      if (n > static_cast<double>(N)) {
        char text[numbers::kLongestNumber];
        const char* end = numbers::writeSingle(text, N, numbers::NonFinite::words);
        char value[numbers::kLongestNumber];
        const char* valueEnd = numbers::writeDouble(value, n, numbers::NonFinite::words);
        return WeatherStop{
            s.fileName + ", line " + std::to_string(row.line) + ", column " +
            inQuotes(s.sunshineColumn) + ": sunshine hours above the day's N (" +
            std::string(text, static_cast<std::size_t>(end - text)) + ") " +
            inQuotes(std::string_view(value, static_cast<std::size_t>(valueEnd - value)))};
      }
      const et::DailyRecord record = dailyRecord(row, station);
      for (std::size_t m = 0; m < s.methods.size(); ++m) {
        options.method = s.methods[m];
        terms[m] = fromDay(et::computeDay(station.place, day.DOY, RA, N, record, options));
      }
    }
    // The row is written through a bare pointer, so its room is requested beforehand. Passed and
    // station texts differ from row to row and are added to the fixed part here.
    std::size_t room = writingRoom(job);
    for (const std::string& text : row.passed) room += text.size();
    for (const std::string& text : station.texts) room += text.size();
    char* const start = out.room(room);
    char* at = start;
    for (std::size_t c = 0; c < s.layout.columns.size(); ++c) {
      at = put(at, before_[c]);
      const WeatherColumn& column = s.layout.columns[c];
      // A NaN becomes null in jsonl and an empty field in csv and tsv.
      const auto number = [&](double value) {
        at = std::isnan(value) ? put(at, missing)
                               : numbers::writeDouble(at, value, numbers::NonFinite::null);
      };
      switch (column.kind) {
        case WeatherColumn::Kind::time:
          if (json) *at++ = '"';
          at = writeWeatherTime(at, row.time);
          if (json) *at++ = '"';
          break;
        case WeatherColumn::Kind::station:
          // Copied as it stands, like the passed texts below, so it must already be in the table's
          // format, JSON quotes included.
          at = put(at, station.texts[column.index]);
          break;
        case WeatherColumn::Kind::term:
          // Terms come from the first method only: with short and tall chosen, these columns show
          // those of short.
          number(terms.front().value[column.index]);
          break;
        case WeatherColumn::Kind::method:
          number(terms[column.index].ET);
          break;
        case WeatherColumn::Kind::passed:
          at = put(at, row.passed[column.index]);
          break;
        case WeatherColumn::Kind::flags: {
          // Joined over all methods, while the other flags follow the first method or the row.
          // With hargreaves and fao56 on bare temperatures and no estimate, missing:ea appears
          // although hargreaves does not need it.
          std::uint32_t lacking = 0;
          for (const et::Method method : s.methods)
            lacking |= lackingInputs(row, method, s.hourly, s.options.estimate);
          const RowTerms& first = terms.front();
          // Must keep the order of kFlagNames from kFlagEstimatedRs on.
          const bool set[std::size(kFlagNames) - kFlagEstimatedRs] = {
              first.estimatedRs, first.estimatedEa, first.estimatedU2,
              first.eaCapped,    row.rhClamped,     first.fcdCarried};
          if (json) *at++ = '"';
          bool any = false;
          // With bits 3 and 4 set and nothing else, this writes missing:ea;missing:rs.
          for (std::size_t f = 0; f < std::size(kFlagNames); ++f) {
            const bool on =
                f < kFlagEstimatedRs ? (lacking >> f & 1U) != 0 : set[f - kFlagEstimatedRs];
            if (!on) continue;
            if (any) *at++ = ';';
            at = put(at, kFlagNames[f]);
            any = true;
          }
          if (json) *at++ = '"';
          break;
        }
      }
    }
    at = put(at, rowEnd_);
    out.grew(at);
  }
  // Only the sunshine check of daily rows stops a job, so hourly jobs always end here.
  return std::nullopt;
}

// An empty string means no header, since jsonl repeats the keys in every row. A name that the
// format cannot hold fails with the reason from fieldText.
Parsed<std::string> weatherHeaderLine(const WeatherLayout& layout, Format format) {
  if (format == Format::jsonl) return std::string();
  std::string line;
  for (std::size_t i = 0; i < layout.names.size(); ++i) {
    Parsed<std::string> text = fieldText(layout.names[i], format);
    if (!text)
      return failed("the column name " + inQuotes(layout.names[i]) + ": " + text.problem());
    line.append(i == 0 ? "" : format == Format::tsv ? "\t" : ",").append(*text);
  }
  return line + "\n";
}

}  // namespace vexlo::table
