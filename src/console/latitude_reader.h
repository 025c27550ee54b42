#pragma once
// The free-form read of the station latitude: the first value on the first
// line that is not empty or blank, ending at a blank, tab, comma, slash or the
// end of the line. A comma before any value is a null value, a slash ends the
// read; either leaves the latitude as it was. "2*45" is a repeat count with
// the value 45; "1*" and "2* 45" are null values. Whichever way the read ends,
// the rest of that line is discarded, so the next read of the input starts on
// the following line.
//
// Every failure is raised as a diagnostic (statement 14, unit parameter
// inputUnit). When a diagnostic lets the read go on (the ignore mode), the
// read takes its corrective path: an invalid character counts as "0", an out
// of range value becomes +0.0 or the largest single, a character constant's
// first four characters become the bytes of the latitude.
#include "platform/standard_streams.h"

namespace vexlo::console {

// Whatever its length, a token costs bounded memory. One of up to
// kHeldTokenChars characters is held whole; a longer one is read as it
// streams past, keeping what its value needs, and reads as the whole token
// would. A diagnostic that quotes a token (171, 176) shows it whole up to
// kQuotedTokenChars characters, a longer one as that many, an ellipsis and
// the number of characters left out.
inline constexpr std::size_t kHeldTokenChars = 64 * 1024;
inline constexpr std::size_t kQuotedTokenChars = 4096;

// Stores into `latitude` only when a value is converted (or a corrective value
// replaces it). Does not return when a diagnostic ends the run.
void readLatitude(platform::TextInput& input, int inputUnit, float& latitude);

// The same with another bound on the token held whole: tests read a token
// both ways.
void readLatitudeHolding(platform::TextInput& input, int inputUnit, float& latitude,
                         std::size_t heldTokenChars);

}  // namespace vexlo::console
