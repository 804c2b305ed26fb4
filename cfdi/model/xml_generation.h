#pragma once
// The CFDI XML of a document, filled from a template file beside the component.

#include <filesystem>
#include <string>
#include <string_view>

namespace cfdi::model {

class Document;

// The template GetXML uses: the setting "XMLMySuite" (a file relative to the component's
// folder) when it names one, else "XMLMySuite.Standard.xml" for the account's PAC 1 and
// "XMLSAT.Standard.xml" for any other.
std::filesystem::path templateFile(std::string_view setting, int accountPac);

// The template filled from the document, serialised and with the accented vowels folded; a
// CFDI of a document with local taxes gets their complement, a native invoice one line per local
// tax (local_taxes.h). Raises when the template cannot be read or filled.
std::string fillTemplateFile(const std::filesystem::path& file, Document& document);

// á é í ó ú Á É Í Ó Ú become plain vowels; nothing else changes (ñ and ü stay).
std::string foldAccents(std::string_view text);

}  // namespace cfdi::model
