#pragma once
// Label printing: a template filled from every record of a table or query, each label printed
// a number of times, one label per page, as one job of the chosen printer. The user's default
// printer is never changed.

#include <cstdint>
#include <string>

#include "platform/db/database.h"

namespace labels {

inline constexpr const char* PrintTitle = "Impresión de código de barras";

// sFile is the template path (Windows form accepted); tableOrQuery a table name, a saved query
// name or a query text opened on the database; an empty printerName prints on the current
// default printer.
//
// Nothing is raised. What ends the call without labels is told in a message box (title
// PrintTitle): a missing or unreadable template, a printer the spooler does not know, a spooler
// that cannot be reached, a table or query that cannot be opened, a job the printer refuses. A tag
// whose column the records lack prints empty (recorded once in the diagnostic log).
void printBarCode(const std::string& sFile, std::int16_t copies, const db::DatabaseRef& database,
                  const std::string& tableOrQuery, const std::string& printerName);

}  // namespace labels
