#pragma once
// Which character may stand where in a number token, a character at a
// time, under the scan flags of token_conversion.h. The grammar knows only
// the part of the token it stands in; what the characters mean is kept by
// the reader it tells: scanToken()'s scanner over a whole token, and the
// latitude reader's streamed scan of a token too long to hold.
//
// A reader has these members, called for each character taken:
//   takeMinus(), takeExponentMinus(): a "-" of the value or of the exponent;
//   takeIntegerDigit(c), takeFractionDigit(c), takeExponentDigit(c);
//   startsSpecial(c): an "I" or "N" (either case) where INF or NAN may
//     begin, true when the reader takes the letter as such a start.
// Leading zeros of a sign-and-zero run are taken without telling.
#include "numbers/token_conversion.h"

namespace vexlo::numbers {

// Where a scan of a number token stands.
enum class TokenPart {
  leading,
  integer,
  fraction,
  exponentLeading,
  exponentAfterSign,
  exponentDigits
};

class TokenGrammar {
 public:
  explicit TokenGrammar(unsigned flags) : flags_(flags) {}

  TokenPart part() const { return part_; }

  // Takes c, telling the reader; false, taking nothing, when c may not
  // stand here (or the reader does not take it as a special value's start).
  template <class Reader>
  bool take(char c, Reader& reader) {
    switch (part_) {
      case TokenPart::leading:
        if (isSign(c) && (allows(kAllowSignAndZeroRuns) || !signTaken_)) {
          signTaken_ = true;
          if (c == '-') reader.takeMinus();
          return true;
        }
        if (c == '0' && allows(kAllowSignAndZeroRuns)) return true;
        if (allows(kAllowSpecialValues) && (upper(c) == 'I' || upper(c) == 'N'))
          return reader.startsSpecial(c);
        if (isDigit(c)) return integerDigit(c, reader);
        if (c == '.') return enter(TokenPart::fraction);
        if (isExponentLetter(c)) return enter(TokenPart::exponentLeading);
        return false;
      case TokenPart::integer:
        if (isDigit(c)) return integerDigit(c, reader);
        if (c == '.') return enter(TokenPart::fraction);
        return exponentStart(c, reader);
      case TokenPart::fraction:
        if (!isDigit(c)) return exponentStart(c, reader);
        reader.takeFractionDigit(c);
        return true;
      case TokenPart::exponentLeading:
        if (c == '0' && allows(kAllowSignAndZeroRuns)) return true;
        if (isSign(c)) return exponentSign(c, reader);
        return exponentDigit(c, reader);
      case TokenPart::exponentAfterSign:
      case TokenPart::exponentDigits:
        return exponentDigit(c, reader);
    }
    return false;
  }

  static char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isSign(char c) { return c == '+' || c == '-'; }

  bool allows(unsigned flag) const { return (flags_ & flag) != 0; }

  bool isExponentLetter(char c) const {
    const char u = upper(c);
    return u == 'E' || ((u == 'D' || u == 'Q') && allows(kAllowFortranExponents));
  }

  bool enter(TokenPart part) {
    part_ = part;
    return true;
  }

  template <class Reader>
  bool integerDigit(char c, Reader& reader) {
    part_ = TokenPart::integer;
    reader.takeIntegerDigit(c);
    return true;
  }

  // After the integer or fraction digits: an exponent letter, or a sign
  // that stands for one.
  template <class Reader>
  bool exponentStart(char c, Reader& reader) {
    if (isExponentLetter(c)) return enter(TokenPart::exponentLeading);
    if (isSign(c) && allows(kAllowSignAsExponent)) return exponentSign(c, reader);
    return false;
  }

  template <class Reader>
  bool exponentSign(char c, Reader& reader) {
    if (c == '-') reader.takeExponentMinus();
    return enter(TokenPart::exponentAfterSign);
  }

  template <class Reader>
  bool exponentDigit(char c, Reader& reader) {
    if (!isDigit(c)) return false;
    part_ = TokenPart::exponentDigits;
    reader.takeExponentDigit(c);
    return true;
  }

  unsigned flags_;
  TokenPart part_ = TokenPart::leading;
  bool signTaken_ = false;
};

}  // namespace vexlo::numbers
