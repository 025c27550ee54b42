// Arbitrary texts through the readers of --hourly's values (--period,
// --utc-offset, --longitude), and arbitrary clock times and offsets through
// the writers of a period's start.
//
// The first byte chooses the reader, the rest is its text:
//   0  parsePeriodLength   1  parseUtcOffset   2  parseLongitude
//   3  the writers: the next bytes pick a minute of the day, an offset from
//      -14:00 to +14:00 and a day of 1 to 9999.
//
// Checked on every input:
//   - a period reads exactly when it is decimal digits alone whose value
//     lies from 1 to 1440 and divides 1440;
//   - an offset reads exactly when it is Z or +HH:MM / -HH:MM with MM up to
//     59 and no more than 14:00; it is written back as the same text (Z for
//     every offset of zero), in at most kLongestOffset bytes, and that reads
//     back as the same offset;
//   - a longitude that reads lies from -180 to 180, reads as a latitude
//     does (the same single, wherever both read), and its shortest decimal
//     reads back as the same single (a normal one, one exception: see
//     readLongitude);
//   - a refusal is one line that names the text in quotes;
//   - a period's start as the time column writes it (YYYY-MM-DDTHH:MM and
//     the offset) gives back its day, its minute and its offset.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "numbers/latitude_text.h"
#include "numbers/number_format.h"
#include "table/calendar_text.h"
#include "table/period_text.h"
#include "table/quoting.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace {

namespace table = vexlo::table;
namespace numbers = vexlo::numbers;
using vexlo::fuzz::check;

// The magnitude of 7.038531e-26, whose shortest decimal reads back as the
// next single up.
constexpr std::uint32_t kOneUlpShort = 0x15AE43FD;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void checkRefusal(const std::string& message, std::string_view text) {
  check(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos);
  check(message.find(table::inQuotes(text)) != std::string::npos);
}

void readPeriod(std::string_view text) {
  const table::Parsed<std::int32_t> minutes = table::parsePeriodLength(text);
  std::optional<std::int64_t> value;
  if (!text.empty()) {
    value = 0;
    for (char c : text) {
      if (!isDigit(c)) {
        value.reset();
        break;
      }
      *value = std::min<std::int64_t>(*value * 10 + (c - '0'), std::int64_t{1} << 40);
    }
  }
  const bool expected = value && *value >= 1 && *value <= 1440 && 1440 % *value == 0;
  check(static_cast<bool>(minutes) == expected);
  if (!minutes) {
    checkRefusal(minutes.problem(), text);
    return;
  }
  check(*minutes == *value && vexlo::isPeriodLength(*minutes));
}

std::string offsetText(std::int32_t minutes) {
  char out[table::kLongestOffset + 1];
  const char* end = table::writeUtcOffset(out, minutes);
  check(end > out && end <= out + table::kLongestOffset);
  return std::string(out, static_cast<std::size_t>(end - out));
}

void readOffset(std::string_view text) {
  const table::Parsed<std::int32_t> offset = table::parseUtcOffset(text);
  std::optional<std::int32_t> model;
  if (text == "Z") {
    model = 0;
  } else if (text.size() == 6 && (text[0] == '+' || text[0] == '-') && isDigit(text[1]) &&
             isDigit(text[2]) && text[3] == ':' && isDigit(text[4]) && isDigit(text[5])) {
    const std::int32_t hours = (text[1] - '0') * 10 + (text[2] - '0');
    const std::int32_t minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (minutes <= 59 && hours * 60 + minutes <= 14 * 60)
      model = (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  check(static_cast<bool>(offset) == model.has_value());
  if (!offset) {
    checkRefusal(offset.problem(), text);
    return;
  }
  check(*offset == *model);
  check(*offset >= -vexlo::kMostUtcOffset && *offset <= vexlo::kMostUtcOffset);
  const std::string again = offsetText(*offset);
  check(*offset == 0 ? again == "Z" : again == text);
  const table::Parsed<std::int32_t> back = table::parseUtcOffset(again);
  check(back && *back == *offset);
}

void readLongitude(std::string_view text) {
  const table::Parsed<float> longitude = table::parseLongitude(text);
  const numbers::LatitudeReading degrees = numbers::readDegrees(text, 180.0f);
  check(static_cast<bool>(longitude) == (degrees.problem == numbers::LatitudeProblem::none));
  const numbers::LatitudeReading latitude = numbers::readLatitude(text);
  if (latitude.problem == numbers::LatitudeProblem::none)
    check(longitude && sameBits(*longitude, latitude.value));
  if (!longitude) {
    checkRefusal(longitude.problem(), text);
    return;
  }
  check(sameBits(*longitude, degrees.value));
  check(*longitude >= -180.0f && *longitude <= 180.0f);
  // As the longitude column writes it, and as a station file gives it back:
  // the same single, but for two kinds the reader (that of vexlo's prompt,
  // with its two roundings in binary64) does not give back. A subnormal's
  // shortest decimal ("1e-45") is too close to zero for it; and one normal
  // single of the range, 7.038531e-26 (and its negative), comes back one
  // unit in the last place up, as it rounds near a halfway point.
  if (*longitude != 0.0f && std::fabs(*longitude) < std::numeric_limits<float>::min()) return;
  char out[numbers::kLongestNumber];
  const char* end = numbers::writeSingle(out, *longitude, numbers::NonFinite::words);
  const table::Parsed<float> back = table::parseLongitude(std::string_view(out, end - out));
  check(static_cast<bool>(back));
  const std::uint32_t a = std::bit_cast<std::uint32_t>(*back) & 0x7FFFFFFFu;
  const std::uint32_t b = std::bit_cast<std::uint32_t>(*longitude) & 0x7FFFFFFFu;
  check(std::signbit(*back) == std::signbit(*longitude));
  check(a == b || (b == kOneUlpShort && a == b + 1));
}

std::int32_t twoDigits(std::string_view text) {
  check(text.size() == 2 && isDigit(text[0]) && isDigit(text[1]));
  return (text[0] - '0') * 10 + (text[1] - '0');
}

void writeStart(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  const std::int32_t minute = (data[0] << 8 | data[1]) % vexlo::kMinutesPerDay;
  const std::int32_t offset =
      (data[2] << 8 | data[3]) % (2 * vexlo::kMostUtcOffset + 1) - vexlo::kMostUtcOffset;
  const std::int32_t year = (data[4] << 8 | data[5]) % 9999 + 1;
  const std::int32_t DOY = (data[6] << 8 | data[7]) % vexlo::daysInYear(year) + 1;
  const vexlo::CalendarDate date = vexlo::calendarDate({year, DOY});

  // The time column's text: the date, 'T', the clock time, the offset.
  char out[table::kDateLength + 1 + 5 + table::kLongestOffset];
  table::writeDate(out, date);
  out[table::kDateLength] = 'T';
  char* clock = out + table::kDateLength + 1;
  char* end = table::writeClockTime(clock, minute);
  check(end == clock + 5);
  end = table::writeUtcOffset(end, offset);
  const std::string_view text(out, static_cast<std::size_t>(end - out));

  const table::Parsed<vexlo::CalendarDate> day = table::parseDate(text.substr(0, 10));
  check(day && *day == date);
  check(text[10] == 'T' && text[13] == ':');
  const std::int32_t hours = twoDigits(text.substr(11, 2));
  const std::int32_t minutes = twoDigits(text.substr(14, 2));
  check(hours < 24 && minutes < 60 && hours * 60 + minutes == minute);
  const table::Parsed<std::int32_t> back = table::parseUtcOffset(text.substr(16));
  check(back && *back == offset);
  check(text.substr(16) == offsetText(offset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 3) {
    case 0:
      readPeriod(text);
      break;
    case 1:
      readOffset(text);
      break;
    case 2:
      readLongitude(text);
      break;
    default:
      writeStart(data + 1, size - 1);
      break;
  }
  return 0;
}
