#pragma once
// The stamp's data read back from the files MySuite rendered of a stamped document: the
// stamped CFDI (its TimbreFiscalDigital complement, the voucher and MySuite's addenda), and
// the HTML page, where each value follows one of the captions the page may carry.

#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac::mysuite {

// Overwrites the stamp fields from the XML; raises when the text is not XML or lacks the
// stamp complement, the voucher or the addenda element (fields read before stay filled).
void mySuiteLeerTimbreXML(const std::string& xmlText, model::Document& document);

// Fills the stamp fields that are still empty from the page, and always takes the QR image.
// Raises up to the issue-date step; from there on a failing statement is passed over.
void mySuiteLeerTimbreHTML(const std::string& pageText, model::Document& document);

// The page text as the captions are matched: the mis-read UTF-8 forms of "Ó", "°" and "Ú"
// repaired, the ordinal sign "º" read as the degree sign, every "<br>" and every blank removed.
std::string normalizePage(std::string text);

// The value after a caption: from the caption on, characters up to the start character are
// skipped, then taken up to "<" (see core::getTagValue); "" when the caption is not there.
std::string captionValue(const std::string& page, std::string caption, const std::string& start,
                         const std::string& end = "<");

}  // namespace cfdi::pac::mysuite
