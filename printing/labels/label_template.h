#pragma once
// The label template: a Windows-1252 text file whose [column] tags are filled from one record.
// Its lines are kept joined, each followed by "||"; a finished label drops the last "||", turns
// every other "||" into a line break and loses every "{" and "}".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace labels {

// The template text: each line followed by "||". A line ends at a carriage return or a carriage
// return and line feed; a bare line feed stays inside its line. Raises the runtime's file
// errors when the file cannot be read.
std::string readLabelTemplate(const std::filesystem::path& file);

// A column's value as label text (Null as ""); nullopt when the record has no such column.
using ColumnValue = std::function<std::optional<std::string>(const std::string& column)>;

// The template with every tag replaced by its column's value. A tag runs from a "[" to the first
// "]" after it; the column name is what stands between them, blanks included. Tags are read
// from left to right in the template only: a value is never read for tags in its turn. A tag
// whose column the record lacks, and a "[" or "]" without its partner, stay as written.
std::string fillLabel(std::string_view templateText, const ColumnValue& valueOf);

// A filled label as it is printed: its last two characters dropped, every "||" a carriage return
// and line feed, without "{" and "}".
std::string finishLabel(std::string_view filled);

}  // namespace labels
