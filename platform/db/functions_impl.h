#pragma once
// The Access functions themselves, on Variants. Internal: sql_functions.cpp registers them.
// Arguments arrive as SQLite stores them (whole numbers as Long, other numbers as Double, text,
// bytes, Null); dates arrive as their stored text and are read by the functions that take one.

#include <string>
#include <vector>

#include "platform/automation/variant.h"

namespace db::fn {

using automation::Variant;
using Args = std::vector<Variant>;

// Shared readings of arguments.
runtime::Date asDate(const Variant&);       // stored text, other date text, or a serial
double asNumber(const Variant&);            // numbers, Booleans and numeric text; else type mismatch
std::string asText(const Variant&);         // text as it stands, numbers as the runtime writes them
[[noreturn]] void invalidCall();

// Text.
Variant concat(const Args&);
Variant left(const Args&);
Variant right(const Args&);
Variant mid(const Args&);
Variant len(const Args&);
Variant trim(const Args&);
Variant ltrim(const Args&);
Variant rtrim(const Args&);
Variant ucase(const Args&);
Variant lcase(const Args&);
Variant instr(const Args&);
Variant replace(const Args&);
Variant space(const Args&);
Variant string(const Args&);
Variant strcomp(const Args&);
Variant chr(const Args&);
Variant asc(const Args&);
Variant str(const Args&);
Variant cstr(const Args&);
bool like(const std::string& pattern, const std::string& text);

// Numbers and conversions.
Variant val(const Args&);
Variant clng(const Args&);
Variant cint(const Args&);
Variant cdbl(const Args&);
Variant csng(const Args&);
Variant ccur(const Args&);
Variant cbool(const Args&);
Variant intPart(const Args&);
Variant fix(const Args&);
Variant round(const Args&);
Variant abs(const Args&);
Variant sgn(const Args&);
Variant sqr(const Args&);
Variant nz(const Args&);
Variant isnull(const Args&);
Variant isnumeric(const Args&);
Variant choose(const Args&);
Variant switchOf(const Args&);

// Dates and Format.
Variant now(const Args&);
Variant date(const Args&);
Variant time(const Args&);
Variant year(const Args&);
Variant month(const Args&);
Variant day(const Args&);
Variant hour(const Args&);
Variant minute(const Args&);
Variant second(const Args&);
Variant weekday(const Args&);
Variant dateadd(const Args&);
Variant datediff(const Args&);
Variant datepart(const Args&);
Variant dateserial(const Args&);
Variant timeserial(const Args&);
Variant datevalue(const Args&);
Variant timevalue(const Args&);
Variant cdate(const Args&);
Variant isdate(const Args&);
Variant format(const Args&);

}  // namespace db::fn
