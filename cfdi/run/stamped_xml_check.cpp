/*
 * Checks that a text is a stamped CFDI. The text is parsed as XML, XPath prefixes are bound to the
 * CFDI and stamp-complement namespaces, and the root must be a Comprobante. When a UUID is on
 * file, the stamp's UUID attribute must also match it, ignoring letter case.
 */
#include "cfdi/run/stamped_xml_check.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/xml/document.h"

namespace cfdi::run {

namespace {

bool sameUuid(std::string_view a, std::string_view b) {
    // The four-iterator std::equal is false when the lengths differ, so a UUID that is only a
    // prefix of the other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool isStampedCfdi(std::string_view text, std::string_view uuid) {
    try {
        xml::Document dom = xml::Document::parse(text);
        dom.setSelectionLanguage(xml::SelectionLanguage::XPath);
        dom.addSelectionNamespace("cfdi", "http://www.sat.gob.mx/cfd/3");
        dom.addSelectionNamespace("tfd", "http://www.sat.gob.mx/TimbreFiscalDigital");
        if (!dom.node().selectSingleNode("/cfdi:Comprobante")) return false;
        if (uuid.empty()) return true;
        const xml::Node stamp = dom.node().selectSingleNode("/cfdi:Comprobante/cfdi:Complemento/tfd:TimbreFiscalDigital");
        // A missing complement or a missing UUID attribute leaves this empty, and the check fails.
        const auto stamped = stamp ? stamp.getAttribute("UUID") : std::nullopt;
        return stamped && sameUuid(*stamped, uuid);
    } catch (const std::exception&) {
        // Text that does not parse is no CFDI: the caller writes the file again from the stamp.
        return false;
    }
}

}  // namespace cfdi::run
