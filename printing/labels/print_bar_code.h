#pragma once
// Label printing: a template filled from every record of a table or query, each label printed
// a number of times, one label per page, on the chosen printer. The printer object prints on
// the default printer, so the chosen printer is the default for the time of printing and the
// previous default comes back afterwards.

#include <cstdint>
#include <string>

#include "platform/db/database.h"

namespace labels {

// sFile is the template path (Windows form accepted); tableOrQuery a table name, a saved query
// name or a query text opened on the database; an empty printerName prints on the current
// default printer.
//
// A missing template is told in a message box and nothing else happens. Otherwise nothing is
// raised: a step that fails is recorded in the diagnostic log and the next one runs. A template
// that cannot be read prints nothing and leaves the default printer alone; a table or query that
// cannot be opened prints nothing; a tag whose column the records lack stays as written. The
// document is ended and the default printer restored in every case.
void printBarCode(const std::string& sFile, std::int16_t copies, const db::DatabaseRef& database,
                  const std::string& tableOrQuery, const std::string& printerName);

}  // namespace labels
