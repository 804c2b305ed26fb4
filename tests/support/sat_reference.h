#pragma once
// The tax authority's CFDI 3.2 schema and original-string stylesheet (tests/fixtures/sat), to
// hold a CFDI the system wrote against them as a PAC would.

#include <filesystem>
#include <string>

namespace sat_reference {

// tests/fixtures/sat: cfdv32.xsd and the stylesheet tree under cadena/.
std::filesystem::path folder();
// The authority's stylesheet of the original string, in its published tree.
std::filesystem::path originalStringStylesheet();

// What the schema says of the CFDI: "" when it is valid, else the validator's messages. The
// complements are left to their own schemas, as the CFDI's schema leaves them.
std::string schemaErrors(const std::string& cfdi);

// The original string of the CFDI by the authority's stylesheet.
std::string originalString(const std::string& cfdi);

// Whether the CFDI's seal (its sello) is the signature, by the key of the certificate it
// carries (its certificado), over the authority's original string of it.
bool sealVerifies(const std::string& cfdi);

// What a PAC checks of a CFDI, as test expectations: valid against the schema, and its amounts
// adding up exactly (the lines to subTotal, each tax list to its total, subTotal - descuento +
// transferred - withheld, local taxes included, to total); and when `sealed`, its seal verifying.
void expectAcceptedByPac(const std::string& cfdi, bool sealed);

}  // namespace sat_reference
