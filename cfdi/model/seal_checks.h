#pragma once
// What is checked of a filled CFDI before it is signed, so that nothing goes to a PAC that it
// would refuse or that says other than the document: the certificate vouches for the issuer on
// the voucher's date, the key is the certificate's, the template wrote the attributes the seal
// goes into, every complement has its rules in the stylesheet of the original string, the
// local taxes travel in their complement, and the figures keep the schema's forms and add up.

#include <string>

#include "platform/crypto/certificate.h"
#include "platform/xml/node.h"
#include "platform/xml/xslt.h"

namespace cfdi::model {

class Document;

// The certificate must belong to the issuer `issuerRfc` and be valid on `voucherDate` (the
// voucher's fecha).
void checkCertificate(const crypto::Certificate& certificate, const std::string& issuerRfc,
                      const std::string& voucherDate);

// The root's attributes the seal, the certificate and its number go into, found with their
// name's letter case ignored; raises naming those the template did not write.
struct SealAttributes {
    xml::Node seal, certificate, number;
};
SealAttributes sealAttributes(const xml::Node& root);

// Every complement of the CFDI (and of its lines) has rules of its own in the stylesheet; a
// stamped CFDI (one that already carries the tax authority's stamp) is never sealed again; a
// document with local taxes carries their complement. `stylesheetFolder` is where the
// stylesheet lies, for the message that says where the authority's one and its includes go.
void checkComplements(const xml::Node& root, const Document& document, const xml::Stylesheet& stylesheet,
                      const std::string& stylesheetFolder);

}  // namespace cfdi::model
