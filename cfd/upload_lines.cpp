// The issuing branch, the retailer addenda and the line rows of an issue upload.
#include "cfd/document_tables.h"
#include "cfd/upload_document.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/to_number.h"
#include "platform/db/connection.h"

namespace cfd {

using automation::Variant;

namespace {

using ColumnPair = std::pair<const char*, const char*>;  // server column, host column

// Copies each host column to its server column through ServerRow::set. The variant is passed as
// read, with no conversion here.
void copyColumns(ServerRow server, const db::Recordset& host, std::initializer_list<ColumnPair> columns) {
    for (const auto& [serverColumn, hostColumn] : columns) server.set(serverColumn, host.value(hostColumn));
}

}  // namespace

void writeBranch(UploadDocument& u) {
    // A branch id of 0 or less skips every branch column, so writePaymentAndDates must have run
    // first to set it.
    if (!(u.branchId > 0)) return;
    const std::string branch = sqlNumber(u.branchId);
    // The name comes from its own lookup, so it is set even when the following query finds no
    // branch row.
    u.set("BranchName", core::lookupField(&u.host, "MultiStockName", "tvMultiStock", "MultiStockID=" + branch));
    auto row = u.host.openRecordset("SELECT * FROM tvMultistock WHERE MultiStockID=" + branch);
    if (!row->eof()) {
        // The branch's first street line is the server's street, its second the municipality.
        copyColumns({u.server, u.id, 0}, *row,
                    {{"Street2", "Street1"}, {"Municipality2", "Street2"}, {"ExtNumber2", "NoExt"},
                     {"IntNumber2", "NoInt"}, {"ZipCode2", "ZipCode"}, {"City2", "City"}, {"State2", "State"},
                     {"CountryName2", "Country"}});
    }
    row->close();
}

void writeAddenda(UploadDocument& u) {
    // Every invoice carries the addenda columns; which chain's addenda the server builds from
    // them is the server's business.
    u.set("NumeroProveedor", core::toNumber(core::lookupField(&u.host, "SupplierNumber", "tvClients",
                                                                          "ClientID=" + std::to_string(u.clientId))));
    u.set("LugarEntrega", u.document.value("LugarEntrega"));
    u.set("RelacionComercial", "PROVEEDOR");
    // Most addenda columns keep their host names; the last six map prefixed host columns onto the
    // server's names.
    copyColumns({u.server, u.id, 0}, u.document,
                {{"OrdenCompra", "OrdenCompra"},
                 {"Codigo", "Codigo"},
                 {"Codigo2", "Codigo2"},
                 {"FechaRemision", "FechaRemision"},
                 {"NumeroRemision", "NumeroRemision"},
                 {"Cita", "Cita"},
                 {"FechaEntrega", "FechaEntrega"},
                 {"TipoBulto", "TipoBulto"},
                 {"CantidadBultos", "CantidadBultos"},
                 {"SubAddenda1", "SubAddenda1"},
                 {"FechaOrdenCompra", "WalmartFechaOrdenCompra"},
                 {"ComprobanteDivision", "FemsaDivision"},
                 {"LugarDeEntregaEntradaNumero", "FemsaFolioEntrada"},
                 {"LugarDeEntregaRemisionNumero", "FemsaNumeroRemision"},
                 {"PeriodoLiquidacionDesde", "FemsaFechaDesde"},
                 {"PeriodoLiquidacionHasta", "FemsaFechaHasta"}});
}

void rewriteLines(UploadDocument& u, std::int32_t documentCfdId) {
    db::Connection& server = u.serverConnection;
    const std::vector<Variant> owner{Variant(documentCfdId)};
    // The server's existing lines for this DocumentCFDID are deleted first, so a resend replaces
    // the rows instead of adding to them. The keyset query that follows then opens with no rows
    // for this owner.
    server.execute("DELETE FROM docDocumentCFDItem WHERE DocumentCFDID=?", owner);
    auto items = server.openRecordset("SELECT * FROM docDocumentCFDItem WHERE DocumentCFDID=?", db::CursorKind::Keyset,
                                       db::LockKind::Optimistic, owner);
    // documentLines rewinds the same recordset that writeAmounts summed, so the lines are not
    // queried again within one upload.
    db::Recordset* lines = &documentLines(u);
    // Optional host columns are checked once on the recordset, and their server columns are set
    // only when those columns exist.
    const bool customs = lines->hasField("NumeroDePedimento");
    const bool retention = lines->hasField("VATRetentionPerc");
    const bool ieps = lines->hasField("IEPSPerc");
    const bool comments = lines->hasField("Comments");
    // position starts at 1, counts the lines, and is passed to ServerRow together with the host
    // document id.
    for (int position = 1; !lines->eof(); lines->moveNext(), ++position) {
        items->addNew();
        ServerRow item{*items, u.id, position};
        item.set("DocumentCFDID", documentCfdId);
        item.set("Quantity", core::toNumber(lines->value("Quantity")));
        const Variant key = lines->value("Key");
        // A blank product key is sent as NA.
        item.set("ProductKey", isBlank(key) ? Variant("NA") : key);
        copyColumns(item, *lines, {{"Description", "Description"}, {"UnitPrice", "Price Unit"}, {"Total", "Total"}});
        if (customs)
            copyColumns(item, *lines,
                        {{"NumeroDePedimento", "NumeroDePedimento"},
                         {"FechaDePedimento", "FechaDePedimento"},
                         {"NombreDeAduana", "NombreDeAduana"}});
        if (retention) item.set("VATRetentionPercent", lines->value("VATRetentionPerc"));
        if (ieps) item.set("IEPSPercent", lines->value("IEPSPerc"));
        if (comments) item.set("Comments", lines->value("Comments"));
        const double stock = core::toNumber(lines->value("StockID"));
        // Unit defaults to EA. Only a line with a stock id above 0 and a nonblank stock unit
        // replaces it, and only such a line gets a barcode lookup for this stock item and client.
        item.set("Unit", "EA");
        if (stock > 0) {
            const Variant unit = core::lookupField(&u.host, "Unit", "tvStock", "StockID=" + sqlNumber(stock));
            if (!isBlank(unit)) item.set("Unit", unit);
            item.set("CodigoEAN",
                     core::lookupField(&u.host, "Barcode", "tvStockClientSKU",
                                       "StockID=" + sqlNumber(stock) + " AND ClientID=" + std::to_string(u.clientId)));
        }
        item.set("ItemTaxPercent", core::toNumber(lines->value("VATPerc")));
        // Each row is stored before the next addNew starts another.
        items->update();
    }
    items->close();
}

}  // namespace cfd
