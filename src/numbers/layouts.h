#pragma once
// Every record this program writes, to the report or to the console, comes
// from one of these four layouts.
#include "numbers/record_layout.h"

namespace vexlo::numbers::layouts {

inline constexpr LayoutItem kPrompt[] = {X(2), lit("ENTER STATION LATITUDE,"), slash(), slash(),
                                         end()};

inline constexpr LayoutItem kHeader[] = {lit(" DOY     RA        LATITUDE        DR     DELTA"),
                                         X(7), lit("A       OMEGA     H        SUMH       B"),
                                         slash(), end()};

// DOY, RA, then LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B. The ninth field of
// the repeat group never receives a value, so the row ends at column 97.
inline constexpr LayoutItem kFirstTableRow[] = {I(5), F(10, 3), X(2), repeat(9), F(10, 3), end()};

// DOY, H, SUMH, P.
inline constexpr LayoutItem kSecondTableRow[] = {I(5), repeat(3), F(11, 3), end()};

}  // namespace vexlo::numbers::layouts
