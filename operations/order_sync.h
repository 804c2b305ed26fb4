#pragma once
// SincronizarOrdenDeCompra: uploads the purchase orders selected in the host's grid to the
// central catalog (its page "AddEditDocument.asp"), one POST each with the order as Base64 XML in
// the address, and stores the catalog's ID of each order in its Master_OrderID. Nothing is
// trapped: a failing query, write or request ends the run with an automation error.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"
#include "platform/http/request.h"

namespace core {
class ClsMain;
}

namespace operations {

void sincronizarOrdenDeCompra(core::ClsMain& self);

// The order as the catalog takes it: <Document><HEADER>...</HEADER><ITEMS><ITEM>...</ITEM>
// </ITEMS></Document>, no declaration, no blanks between elements.
std::string purchaseOrderDocument(db::Connection& conn, std::int32_t orderId);

// One POST with the form content type, no body and the four time-outs of 240 seconds; the
// answer, an HTTP error status included (response.ok() tells). A transport failure raises.
http::Response httpPost(const std::string& url);

}  // namespace operations
