// Prints the evapotranspiration library's terms of one station's days or
// hours, for tests that check them against another evaluation:
//
//   et_columns_dump daily|hourly METHOD simple|full LATITUDE LONGITUDE ELEVATION
//                   WIND_HEIGHT UTC_OFFSET_MINUTES [estimate] < inputs.csv
//
// The input is a CSV with a header row: year, doy and (hourly) minute, the
// period's start on the clock; then any of tmax, tmin, tdew, q, rhmax, rhmin,
// rhmean, rs, n, wind (daily) or t, tdew, q, rh, rs, wind (hourly). An empty
// field is missing. The output is a CSV of the terms, each as %.17g (nan
// where the library gives NaN), the days or hours in the order given, the
// hours through the column form with one state from the first to the last.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vexlo/et.h"

namespace {

using vexlo::et::kMissing;

// Ends the process with status 2 and writes to stderr, so stdout, which carries the CSV, gets
// nothing from it. Because it never returns, methodNamed can end in a call to it without a return
// value.
[[noreturn]] void usage(const std::string& why) {
  std::cerr << "et_columns_dump: " << why << "\n";
  std::exit(2);
}

// Splits at every comma, with no quoting; an empty line gives no fields at all.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // getline reports no field after a final comma: "5,7," yields only 5 and 7 in the loop. The
  // empty third field is added here; without it a row whose last value is missing would be refused
  // by readTable as too narrow.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// The input's columns by name, NaN where a field is empty.
struct Table {
  std::map<std::string, std::vector<double>> columns;
  std::size_t rows = 0;

  // An absent name gives an empty vector rather than an error, so main can ask for every optional
  // input and pass an empty column on for those not given.
  std::vector<double> column(const std::string& name) const {
    const auto found = columns.find(name);
    return found == columns.end() ? std::vector<double>() : found->second;
  }
};

Table readTable(std::istream& in) {
  Table table;
  std::string line;
  if (!std::getline(in, line)) usage("no header row");
  const std::vector<std::string> names = split(line);
  // The subscript alone inserts an empty column under each name.
  for (const std::string& name : names) table.columns[name];
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = split(line);
    // Equal widths keep the columns in step, so index i means the same row in each of them.
    if (fields.size() != names.size()) usage("a row of another width: " + line);
    for (std::size_t i = 0; i < names.size(); ++i)
      table.columns[names[i]].push_back(
          fields[i].empty() ? kMissing : std::strtod(fields[i].c_str(), nullptr));
    ++table.rows;
  }
  return table;
}

// Compares with the library's own methodName, so the accepted spellings are exactly those it
// returns for these five methods.
vexlo::et::Method methodNamed(const std::string& name) {
  using vexlo::et::Method;
  for (const Method method : {Method::asceShort, Method::asceTall, Method::fao56,
                              Method::hargreaves, Method::priestleyTaylor})
    if (vexlo::et::methodName(method) == name) return method;
  usage("no method " + name);
}

// The two lists run in parallel, and each column must hold at least rows values. Seventeen
// significant digits are enough for a reader to recover the same binary64 value.
void printRows(const std::vector<std::string>& names,
               const std::vector<const std::vector<double>*>& columns, std::size_t rows) {
  for (std::size_t c = 0; c < names.size(); ++c)
    std::printf("%s%s", c ? "," : "", names[c].c_str());
  std::printf("\n");
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      std::printf("%s%.17g", c ? "," : "", (*columns[c])[i]);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's name and eight arguments make 9; the optional last word makes 10.
  if (argc != 9 && argc != 10) usage("see the comment at the top of et_columns_dump.cpp");
  const std::string step = argv[1];
  vexlo::et::Options options;
  options.method = methodNamed(argv[2]);
  // Any word other than "full" selects the simple form.
  options.clearSky =
      std::string(argv[3]) == "full" ? vexlo::et::ClearSky::full : vexlo::et::ClearSky::simple;
  const vexlo::et::Station station{std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr),
                                   std::strtod(argv[6], nullptr)};
  const double windHeight = std::strtod(argv[7], nullptr);
  const auto utcOffset = static_cast<std::int32_t>(std::strtol(argv[8], nullptr, 10));
  // The count is tested first because with argc 9 argv[9] is a null pointer, from which no string
  // may be built.
  options.estimate = argc == 10 && std::string(argv[9]) == "estimate";

  const Table table = readTable(std::cin);
  const std::size_t n = table.rows;
  const std::vector<double> year = table.column("year"), doy = table.column("doy");
  // A column missing from the header comes back empty and fails here once there are rows; the
  // loops below index both up to n.
  if (year.size() != n || doy.size() != n) usage("year and doy are needed");
  // These stay named variables because the input structs hold only spans: a span over a temporary
  // from column() would dangle before the compute call.
  const std::vector<double> tdew = table.column("tdew"), q = table.column("q"),
                            rs = table.column("rs"), wind = table.column("wind");
  // Sized before the output spans are taken from them, and not resized afterwards, since that
  // could leave the spans pointing at freed storage.
  std::vector<double> RA(n), es(n), ea(n), slope(n), u2(n), RS(n), RSO(n), fcd(n), RNS(n), RNL(n),
      RN(n), G(n), ET(n);

  if (step == "daily") {
    std::vector<vexlo::CalendarDay> days;
    for (std::size_t i = 0; i < n; ++i)
      days.push_back({static_cast<std::int32_t>(year[i]), static_cast<std::int32_t>(doy[i])});
    const std::vector<double> tmax = table.column("tmax"), tmin = table.column("tmin"),
                              rhmax = table.column("rhmax"), rhmin = table.column("rhmin"),
                              rhmean = table.column("rhmean"), sunshine = table.column("n");
    vexlo::et::DailyInputColumns in;
    in.tmax = tmax;
    in.tmin = tmin;
    in.tdew = tdew;
    in.q = q;
    in.rhmax = rhmax;
    in.rhmin = rhmin;
    in.rhmean = rhmean;
    in.rs = rs;
    in.sunshineHours = sunshine;
    in.wind = wind;
    in.windHeight = windHeight;
    std::vector<double> N(n), pressure(n), gamma(n);
    vexlo::et::DailyOutputColumns out;
    out.RA = RA;
    out.N = N;
    out.pressure = pressure;
    out.gamma = gamma;
    out.es = es;
    out.ea = ea;
    out.slope = slope;
    out.u2 = u2;
    out.RS = RS;
    out.RSO = RSO;
    out.fcd = fcd;
    out.RNS = RNS;
    out.RNL = RNL;
    out.RN = RN;
    out.G = G;
    out.ET = ET;
    if (!vexlo::et::computeDays(station, days, in, options, out)) usage("columns of unequal size");
    // Names and pointers pair up by position alone, so a term added or moved in one list needs the
    // same change in the other. The output's "n_max" is N, apart from the input's "n", the
    // sunshine hours.
    printRows({"ra", "n_max", "pressure", "gamma", "es", "ea", "slope", "u2", "rs", "rso", "fcd",
               "rns", "rnl", "rn", "g", "et"},
              {&RA, &N, &pressure, &gamma, &es, &ea, &slope, &u2, &RS, &RSO, &fcd, &RNS, &RNL, &RN,
               &G, &ET},
              n);
  } else if (step == "hourly") {
    const std::vector<double> minute = table.column("minute");
    if (minute.size() != n) usage("minute is needed");
    std::vector<vexlo::PeriodStart> starts;
    for (std::size_t i = 0; i < n; ++i)
      starts.push_back({{static_cast<std::int32_t>(year[i]), static_cast<std::int32_t>(doy[i])},
                        static_cast<std::int32_t>(minute[i])});
    const std::vector<double> T = table.column("t"), rh = table.column("rh");
    vexlo::et::HourlyInputColumns in;
    in.T = T;
    in.tdew = tdew;
    in.q = q;
    in.rh = rh;
    in.rs = rs;
    in.wind = wind;
    in.windHeight = windHeight;
    std::vector<double> sinBeta(n), carried(n);
    // A plain array, since std::vector<bool> packs its bits and cannot be viewed as a span of
    // bool. Its elements start uninitialised and are read only after computeHours has succeeded.
    std::unique_ptr<bool[]> carriedFlags(new bool[n]);
    vexlo::et::HourlyOutputColumns out;
    out.RA = RA;
    out.sinBeta = sinBeta;
    out.es = es;
    out.ea = ea;
    out.slope = slope;
    out.u2 = u2;
    out.RS = RS;
    out.RSO = RSO;
    out.fcd = fcd;
    out.RNS = RNS;
    out.RNL = RNL;
    out.RN = RN;
    out.G = G;
    out.ET = ET;
    out.fcdCarried = std::span(carriedFlags.get(), n);
    vexlo::et::HourlyState state;
    if (!vexlo::et::computeHours(station, starts, utcOffset, in, options, state, out))
      usage("columns of unequal size");
    // printRows takes columns of double only, so the flags become 1.0 and 0.0, which print as 1
    // and 0.
    for (std::size_t i = 0; i < n; ++i) carried[i] = carriedFlags[i] ? 1.0 : 0.0;
    printRows(
        {"ra", "sin_beta", "es", "ea", "slope", "u2", "rs", "rso", "fcd", "rns", "rnl", "rn", "g",
         "et", "fcd_carried"},
        {&RA, &sinBeta, &es, &ea, &slope, &u2, &RS, &RSO, &fcd, &RNS, &RNL, &RN, &G, &ET, &carried},
        n);
  } else {
    // The step is checked only here, after stdin has been read, so a malformed table is reported
    // before a wrong step.
    usage("daily or hourly, not " + step);
  }
  return 0;
}
