#include "table/rows.h"

#include <bit>
#include <cstring>
#include <limits>

#include "numbers/number_format.h"

namespace vexlo::table {

using numbers::writeDouble;
using numbers::writeInteger;
using numbers::writeSingle;
namespace {

constexpr int kColumns = 11;
// The longest row in any style is below 250 bytes; the rest is room for
// the block copies.
constexpr std::size_t kRowRoom = 320;

constexpr std::string_view kCsvHeader = "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n";
constexpr std::string_view kTsvHeader = "latitude\tdoy\tra\tdr\tdelta\ta\tomega\th\tsumh\tb\tp\n";

// A piece of punctuation, padded so that it is copied as one block.
struct Piece {
  char bytes[16];
  std::size_t length;
};

constexpr Piece piece(std::string_view text) {
  Piece p{};
  for (std::size_t i = 0; i < text.size(); ++i) p.bytes[i] = text[i];
  p.length = text.size();
  return p;
}

// What stands before each column's value and after the last one.
struct Punctuation {
  Piece before[kColumns];
  Piece end;
};

constexpr Punctuation separatedBy(std::string_view separator) {
  Punctuation p{};
  p.before[0] = piece("");
  for (int i = 1; i < kColumns; ++i) p.before[i] = piece(separator);
  p.end = piece("\n");
  return p;
}

constexpr Punctuation kCsv = separatedBy(",");
constexpr Punctuation kTsv = separatedBy("\t");
constexpr Punctuation kJson = {
    {piece("{\"latitude\":"), piece(",\"doy\":"), piece(",\"ra\":"), piece(",\"dr\":"),
     piece(",\"delta\":"), piece(",\"a\":"), piece(",\"omega\":"), piece(",\"h\":"),
     piece(",\"sumh\":"), piece(",\"b\":"), piece(",\"p\":")},
    piece("}\n")};

const Punctuation& punctuationOf(Format format) {
  switch (format) {
    case Format::csv:
      break;
    case Format::tsv:
      return kTsv;
    case Format::jsonl:
      return kJson;
  }
  return kCsv;
}

// Each copy is a whole block; the room behind the row takes the excess.
char* put(char* out, const Piece& piece) {
  std::memcpy(out, piece.bytes, sizeof piece.bytes);
  return out + piece.length;
}

char* put(char* out, const NumberText& number) {
  std::memcpy(out, number.bytes, sizeof number.bytes);
  return out + number.length;
}

double convertedRadiation(float RA, Units units) {
  switch (units) {
    case Units::MJ:
      break;
    case Units::W:
      return static_cast<double>(RA) * 1e6 / 86400.0;
    case Units::mm:
      return static_cast<double>(RA) * 0.408;
  }
  return RA;
}

}  // namespace

std::string_view headerLine(Format format) {
  switch (format) {
    case Format::csv:
      return kCsvHeader;
    case Format::tsv:
      return kTsvHeader;
    case Format::jsonl:
      break;
  }
  return {};
}

YearText::YearText() : data_(new char[kRowRoom * kDaysInYear]) {}

const NumberText& YearText::cached(CachedText& cache, float value, NonFinite style) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (!cache.valid || cache.bits != bits || cache.style != style) {
    cache.text.length =
        static_cast<std::size_t>(writeSingle(cache.text.bytes, value, style) - cache.text.bytes);
    cache.bits = bits;
    cache.style = style;
    cache.valid = true;
  }
  return cache.text;
}

void YearText::writeRows(const RowStyle& style, const SolarYear& year, int days, bool sharesKnown) {
  const Punctuation& p = punctuationOf(style.format);
  const NonFinite nonFinite = style.format == Format::jsonl ? NonFinite::null : NonFinite::words;
  constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();

  // The latitude is the same on every row: written once, copied after.
  NumberText latitude;
  latitude.length = static_cast<std::size_t>(writeSingle(latitude.bytes, year.LATITUDE, nonFinite) -
                                             latitude.bytes);

  char* out = data_.get();
  for (std::size_t d = 0; d < static_cast<std::size_t>(days); ++d) {
    out = put(out, p.before[0]);
    out = put(out, latitude);
    out = put(out, p.before[1]);
    out = writeInteger(out, year.DOY[d]);
    out = put(out, p.before[2]);
    out = style.units == Units::MJ
              ? writeSingle(out, year.RA[d], nonFinite)
              : writeDouble(out, convertedRadiation(year.RA[d], style.units), nonFinite);
    // DR and DELTA depend on the day alone, so their texts mostly come from
    // the year before; the bits decide.
    out = put(out, p.before[3]);
    out = put(out, cached(sameEveryYear_[d].DR, year.DR[d], nonFinite));
    out = put(out, p.before[4]);
    out = put(out, cached(sameEveryYear_[d].DELTA, year.DELTA[d], nonFinite));
    const float rest[] = {year.A[d],    year.OMEGA[d], year.H[d],
                          year.SUMH[d], year.B[d],     sharesKnown ? year.P[d] : kUnknown};
    for (int i = 0; i < 6; ++i) {
      out = put(out, p.before[5 + i]);
      out = writeSingle(out, rest[i], nonFinite);
    }
    out = put(out, p.end);
  }
  size_ = static_cast<std::size_t>(out - data_.get());
}

}  // namespace vexlo::table
