#pragma once
// `RemoveDocNegativeItems`: folds a document's negative lines into its discount. Every line with
// a negative Total is deleted and its amount added to the discount; the other lines get their
// unit price rounded to the configured decimals ("PMUnitPriceDecimal", 2 when unset) and their
// Total recomputed; the header's Sub Total, Total, Total letter and discount percentage follow.
//
// The document is rewritten all or nothing, in one transaction of the host connection. A
// document whose kept lines would sum to 0 or less, whose new total would be negative, whose
// currency is missing (no amount in words), or that has been issued already, is refused and
// left as it was. Failures are shown in an information box with the component's title; nothing
// is raised.

#include <cstdint>

#include "platform/db/connection.h"

namespace cfd {

void removeDocNegativeItems(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
