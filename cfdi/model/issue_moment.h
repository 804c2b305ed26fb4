#pragma once
// The CFDI's issue moment (its fecha), "YYYY-MM-DDThh:nn:ss": a text that orders as the moments
// do.

#include <string>

#include "platform/runtime/date.h"

namespace cfdi::model {

// The moment as fecha text; the clock's present moment when none is given. The clock is read
// once, so that date and time are of the same moment even when midnight passes between two
// readings.
std::string issueMoment(runtime::Date moment);
std::string issueMoment();

// The fecha one second after the one given (a fecha that does not read as one stays as it is).
std::string nextSecond(const std::string& fecha);

}  // namespace cfdi::model
