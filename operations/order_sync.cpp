#include "operations/order_sync.h"

#include <string>

#include "core/base64.h"
#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/selection.h"
#include "platform/http/form.h"
#include "platform/http/request.h"
#include "platform/xml/escape.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Title = "Orden de compra";

// Every column of the current row as an element of its name holding the value's text, with the
// ampersand and the angle brackets as entities and quotes as written, as the catalog reads it.
std::string columnElements(const db::Recordset& row) {
    std::string out;
    for (std::size_t column = 0; column < row.fieldCount(); ++column) {
        const std::string& name = row.field(column).name;
        out += "<" + name + ">" + xml::escapeContent(row.value(column).textOr()) + "</" + name + ">";
    }
    return out;
}

struct Catalog {
    std::string base;  // ends with "/"
    std::string database;
    std::string gln;

    // The catalog reads DocumentType, DB, GLN and Data from the query. The two settings are
    // encoded as query values so that no character of theirs can add or change a key; the data
    // is Base64 with "*" for "+", which needs no encoding.
    std::string address(const std::string& document) const {
        std::string data = core::encodeTextBase64(document);
        for (char& c : data)
            if (c == '+') c = '*';
        return base + "AddEditDocument.asp?DocumentType=OC&DB=" + http::encodeFormValue(database) +
               "&GLN=" + http::encodeFormValue(gln) + "&Data=" + data;
    }
};

std::string setting(db::Connection* conn, const char* key) { return core::getParameter(conn, key).textOr(); }

}  // namespace

std::string purchaseOrderDocument(db::Connection& conn, std::int32_t orderId) {
    const std::string id = std::to_string(orderId);
    std::string document = "<Document>";
    auto header = conn.openRecordset(
        "SELECT OrderID as Branch_OrderID, DateOrder, Currency, SubTotal, VAT, Total, [Language], Rate "
        "FROM tvSupplierOrders WHERE OrderID=" + id);
    if (!header->eof()) document += "<HEADER>" + columnElements(*header) + "</HEADER>";
    header->close();

    document += "<ITEMS>";
    auto items = conn.openRecordset(
        "SELECT tvSupplierOrdersItems.Quantity, tvStock.StockIDServer as StockID, tvSupplierOrdersItems.[Key], "
        "tvSupplierOrdersItems.Description, tvSupplierOrdersItems.[Price Unit] as Price__Unit, "
        "tvSupplierOrdersItems.Total, tvSupplierOrdersItems.LineNbr, tvSupplierOrdersItems.VATPerc "
        " FROM tvSupplierOrdersItems INNER JOIN tvStock on tvStock.StockID = tvSupplierOrdersItems.StockID"
        " WHERE OrderID=" + id + " ORDER BY LineNbr");
    for (; !items->eof(); items->moveNext()) document += "<ITEM>" + columnElements(*items) + "</ITEM>";
    items->close();
    return document + "</ITEMS></Document>";
}

http::Response httpPost(const std::string& url) {
    http::Request request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    http::Response response = http::send(request);
    response.raiseOnTransportError();
    ui::doEvents();
    return response;
}

void sincronizarOrdenDeCompra(core::ClsMain& self) {
    db::Connection* conn = core::hostConnection();
    Catalog catalog{setting(conn, "URLCentralCatalog"), setting(conn, "DBCentralCatalog"), setting(conn, "CompanyGLN")};
    if (catalog.base.empty() || catalog.base.back() != '/') catalog.base += '/';

    if (core::getModuleFieldName(conn, self.moduleId()).empty()) {
        // The host's next call brings purchase-order IDs in the selection.
        core::requireConnection(conn).execute("UPDATE engModules SET FieldName='OrderID' WHERE ModuleID=" +
                                              std::to_string(self.moduleId()));
        return;
    }
    const auto pieces = checkedPieces(core::threadState().allIds);
    if (!pieces) return;

    int synchronised = 0;
    for (std::int32_t orderId : pieces->keys) {
        const std::string id = std::to_string(orderId);
        const double known = core::toNumber(
            core::lookupField(conn, "OrderID", "tvSupplierOrders", "Master_OrderID > 0 AND OrderID=" + id));
        if (known > 0 &&
            !ui::askYesNo("Esta orden de compra ya se sincronizo. Desea volver a subir la orden de compra "
                          "(remplazara la orden de compra anterior)",
                          Title))
            continue;

        const std::string address = catalog.address(purchaseOrderDocument(core::requireConnection(conn), orderId));
        const http::Response answer = httpPost(address);
        // An error page is no identifier of the catalog, whatever number it shows.
        const double masterId = answer.ok() ? core::toNumber(Variant(answer.text())) : 0;
        if (masterId > 0) {
            conn->execute("UPDATE tvSupplierOrders SET [Master_OrderID]=? WHERE OrderID=" + id, {Variant(masterId)});
            ++synchronised;
        } else {
            ui::inform("No se sincronizo correctamente el ID" + id + " con el host: " + catalog.base + "\r\nDB: " +
                           catalog.database + "\r\n GLN: " + catalog.gln +
                           (answer.ok() ? std::string() : "\r\n" + answer.failure()),
                       "Sincronización de orden de compra");
            // The request as it was sent, for whoever looks into the failure.
            core::logSkippedFailure("SincronizarOrdenDeCompra",
                                    (answer.ok() ? std::string("request not accepted: ") : answer.failure() + ": ") +
                                        address);
        }
        self.setRefreshGrid(true);
    }
    if (synchronised != 0)
        ui::inform("Se sincronizaron " + std::to_string(synchronised) + " documento(s)", Title);
    else
        ui::inform("No se sincronizaron ningun documento", Title);
}

}  // namespace operations
