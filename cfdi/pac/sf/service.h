#pragma once
// Where the Solución Factible service is for the thread's mode, and how its answers are read.
// The two services (test and production) write the result records under different prefixes,
// so every answer path exists once per mode.

#include <string>
#include <string_view>

#include "platform/xml/document.h"

namespace cfdi::pac::sf {

std::string stampingEndpoint();
std::string utilitiesEndpoint();  // keeps the "?wsdl" query
std::string stampingNamespace();
std::string utilitiesNamespace();

// The answers the client reads, and their records.
enum class Record { StampReturn, StampFirstResult, CancelReturn, ManifestReturn, RegistrationReturn };
std::string recordPath(Record record);

// An answer loaded for reading; raises when the text is not XML.
class Answer {
public:
    explicit Answer(std::string_view text);
    // The text of the record's field; raises when the element is missing.
    std::string field(Record record, std::string_view name) const;

private:
    xml::Document document_;
};

}  // namespace cfdi::pac::sf
