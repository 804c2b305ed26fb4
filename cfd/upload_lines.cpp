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

void copyColumns(db::Recordset& server, const db::Recordset& host, std::initializer_list<ColumnPair> columns) {
    for (const auto& [serverColumn, hostColumn] : columns) server.setValue(serverColumn, host.value(hostColumn));
}

}  // namespace

void writeBranch(UploadDocument& u) {
    if (!(u.branchId > 0)) return;
    const std::string branch = sqlNumber(u.branchId);
    u.server.setValue("BranchName", core::lookupField(&u.host, "MultiStockName", "tvMultiStock", "MultiStockID=" + branch));
    auto row = u.host.openRecordset("SELECT * FROM tvMultistock WHERE MultiStockID=" + branch);
    if (!row->eof()) {
        // The branch's first street line is the server's street, its second the municipality.
        copyColumns(u.server, *row,
                    {{"Street2", "Street1"}, {"Municipality2", "Street2"}, {"ExtNumber2", "NoExt"},
                     {"IntNumber2", "NoInt"}, {"ZipCode2", "ZipCode"}, {"City2", "City"}, {"State2", "State"},
                     {"CountryName2", "Country"}});
    }
    row->close();
}

void writeAddenda(UploadDocument& u) {
    // Every invoice carries the addenda columns; which chain's addenda the server builds from
    // them is the server's business.
    u.server.setValue("NumeroProveedor", core::toNumber(core::lookupField(&u.host, "SupplierNumber", "tvClients",
                                                                          "ClientID=" + std::to_string(u.clientId))));
    u.server.setValue("LugarEntrega", u.document.value("LugarEntrega"));
    u.server.setValue("RelacionComercial", "PROVEEDOR");
    copyColumns(u.server, u.document,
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
    const std::string owner = "DocumentCFDID=" + std::to_string(documentCfdId);
    server.execute("DELETE FROM docDocumentCFDItem WHERE " + owner);
    auto items = server.openRecordset("SELECT * FROM docDocumentCFDItem WHERE " + owner, db::CursorKind::Keyset,
                                       db::LockKind::Optimistic);
    auto lines = u.host.openRecordset(linesQuery(u.type, u.id, true));
    const bool customs = lines->hasField("NumeroDePedimento");
    const bool retention = lines->hasField("VATRetentionPerc");
    const bool ieps = lines->hasField("IEPSPerc");
    const bool comments = lines->hasField("Comments");
    for (; !lines->eof(); lines->moveNext()) {
        items->addNew();
        items->setValue("DocumentCFDID", documentCfdId);
        items->setValue("Quantity", core::toNumber(lines->value("Quantity")));
        const Variant key = lines->value("Key");
        items->setValue("ProductKey", isBlank(key) ? Variant("NA") : key);
        copyColumns(*items, *lines, {{"Description", "Description"}, {"UnitPrice", "Price Unit"}, {"Total", "Total"}});
        if (customs)
            copyColumns(*items, *lines,
                        {{"NumeroDePedimento", "NumeroDePedimento"},
                         {"FechaDePedimento", "FechaDePedimento"},
                         {"NombreDeAduana", "NombreDeAduana"}});
        if (retention) items->setValue("VATRetentionPercent", lines->value("VATRetentionPerc"));
        if (ieps) items->setValue("IEPSPercent", lines->value("IEPSPerc"));
        if (comments) items->setValue("Comments", lines->value("Comments"));
        const double stock = core::toNumber(lines->value("StockID"));
        items->setValue("Unit", "EA");
        if (stock > 0) {
            const Variant unit = core::lookupField(&u.host, "Unit", "tvStock", "StockID=" + sqlNumber(stock));
            if (!isBlank(unit)) items->setValue("Unit", unit);
            items->setValue("CodigoEAN",
                            core::lookupField(&u.host, "Barcode", "tvStockClientSKU",
                                              "StockID=" + sqlNumber(stock) + " AND ClientID=" + std::to_string(u.clientId)));
        }
        items->setValue("ItemTaxPercent", core::toNumber(lines->value("VATPerc")));
        refuseTextBeyondLimits(*items, u.id);
        items->update();
    }
    lines->close();
    items->close();
}

}  // namespace cfd
