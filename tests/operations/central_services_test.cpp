// The two operations that reach outside services, against the stand-in on 127.0.0.1: the
// central bank's official rate and the upload of purchase orders to the central catalog.

#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "operations/official_rate.h"
#include "operations/order_sync.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "tests/operations/operations_fixture.h"
#include "tests/operations/standin/central_services.h"

namespace opstest {
namespace {

using automation::Variant;

// The description of the error `action` raises; "(nothing raised)" when it raises none.
template <class F>
std::string raisedBy(F action) {
    try {
        action();
    } catch (const automation::AutomationError& e) {
        return e.description();
    }
    return "(nothing raised)";
}

class CentralServicesTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        services.start();
        config::set("Orrick", "CentralBankHost", services.host());
    }
    void TearDown() override {
        config::clearSet();
        services.stop();
        OperationsTest::TearDown();
    }

    CentralServices services;
};

// ---------------------------------------------------------------- official rate

using OfficialRate = CentralServicesTest;

TEST_F(OfficialRate, EachCurrencyReadsItsOwnSeries) {
    // The sample answer holds the euro's series before the dollar's.
    EXPECT_EQ(call("GetRateDiarioOficial", {Variant("USD")}), Variant(17.4572f));
    EXPECT_EQ(call("GetRateDiarioOficial", {Variant("EUR")}), Variant(20.1234f));
    for (const char* other : {"MXN", "GBP", "", "usd"})
        EXPECT_EQ(call("GetRateDiarioOficial", {Variant(other)}), Variant(0.0f)) << other;
    // The service is asked at every call, also for a currency it has no series for.
    EXPECT_EQ(services.rateCalls(), 6);
}

TEST_F(OfficialRate, AMissingSeriesIsToldAndAnUnreadableValueIsAnError) {
    // Never another currency's rate: without its series the user is told, and the rate is 0.
    services.setRatesAnswer("<Series IDSERIE=\"SF46410\"><Obs OBS_VALUE=\"20.1234\"/></Series>");
    EXPECT_EQ(call("GetRateDiarioOficial", {Variant("USD")}), Variant(0.0f));
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Orrick|El servicio de tipos de cambio del banco central no "
                                                         "trae hoy la serie SF60653 (USD); no se obtuvo el tipo de "
                                                         "cambio."});
    EXPECT_THROW(operations::seriesRate("<Series IDSERIE=\"SF46410\"/>", "SF60653"), automation::AutomationError);
    services.setRatesAnswer("<Series IDSERIE=\"SF60653\"><Obs OBS_VALUE=\"N/E\"/></Series>");
    EXPECT_EQ(raisedBy([&] { call("GetRateDiarioOficial", {Variant("USD")}); }), "Type mismatch");
    services.setRatesAnswer("<Series IDSERIE=\"SF60653\"><Obs OBS_VALUE=\"\"/></Series>");
    EXPECT_EQ(raisedBy([&] { call("GetRateDiarioOficial", {Variant("USD")}); }), "Type mismatch");
    EXPECT_FLOAT_EQ(operations::seriesRate("IDSERIE = \"SF60653\" OBS_VALUE = \"18.5\"", "SF60653"), 18.5f);
}

TEST_F(OfficialRate, TheHostSettingMayCarryItsScheme) {
    config::clearSet();
    config::set("Orrick", "CentralBankHost", "http://" + services.host() + "/");
    EXPECT_EQ(call("GetRateDiarioOficial", {Variant("USD")}), Variant(17.4572f));
    config::clearSet();
    config::set("Orrick", "CentralBankHost", "HTTP://" + services.host());
    EXPECT_EQ(call("GetRateDiarioOficial", {Variant("EUR")}), Variant(20.1234f));
    // "https://" is taken at its word: the plain-HTTP stand-in cannot answer a TLS client.
    config::clearSet();
    config::set("Orrick", "CentralBankHost", "https://" + services.host());
    EXPECT_NE(raisedBy([&] { call("GetRateDiarioOficial", {Variant("USD")}); }), "(nothing raised)");
    EXPECT_EQ(services.rateCalls(), 2);
}

TEST_F(OfficialRate, WithoutTheServiceTheCallFails) {
    config::set("Orrick", "CentralBankHost", "127.0.0.1:1");
    EXPECT_NE(raisedBy([&] { call("GetRateDiarioOficial", {Variant("USD")}); }), "(nothing raised)");
    config::clearSet();
    config::set("Orrick", "CentralBankHost", "");
    EXPECT_NE(raisedBy([&] { call("GetRateDiarioOficial", {Variant("USD")}); }), "(nothing raised)");
}

// ---------------------------------------------------------------- order upload

constexpr std::int32_t OrdersModule = 6004;

class OrderUpload : public CentralServicesTest {
protected:
    void SetUp() override {
        CentralServicesTest::SetUp();
        setParameter("URLCentralCatalog", services.address() + "/catalogo");
        setParameter("DBCentralCatalog", "CATDB");
        setParameter("CompanyGLN", "7501234567893");
        seed(R"(
            INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES
                (6004, 'Ordenes de compra', 'tvSupplierOrders', 'OrderID'), (6005, 'Ordenes', 'tvSupplierOrders', NULL);
            INSERT INTO tvStock (StockID, "Key", StockIDServer) VALUES (1, 'T-1', 9001), (2, 'L-2', 9002);
            INSERT INTO tvSupplierOrders (OrderID, SupplierID, DateOrder, Currency, SubTotal, VAT, Total, "Language", Rate,
                                          Master_OrderID) VALUES
                (61, 7, '2026-11-15 00:00:00', 'MXN', 25.5, 12.8, 28.77, 3, 1, 0),
                (62, 7, '2026-11-16 09:30:00', 'MXN', 0, 0, 0, 3, 1, 0),
                (63, 7, '2026-11-17 00:00:00', 'MXN', 10, 16, 11.6, 3, 1, 1500);
            INSERT INTO tvSupplierOrdersItems (OrderID, LineNbr, StockID, Quantity, Description, "Price Unit", Total, "Key",
                                               VATPerc) VALUES
                (61, 2, 2, 1, 'Lámpara', 5.5, 5.5, 'L-2', 0),
                (61, 1, 1, 2, 'Tornillos "3/8" & tuercas <1/4> d''Ana', 10, 20, 'T-1', 16),
                (61, 3, 99, 1, 'Sin producto', 1, 1, NULL, 0),
                (63, 1, 1, 1, 'Tornillos', 10, 10, 'T-1', 16);
        )");
    }

    // The document the catalog received in a request, from its Data value.
    static std::string uploaded(const CentralServices::CatalogRequest& request) {
        std::string data = request.query.substr(request.query.find("&Data=") + 6);
        for (char& c : data)
            if (c == '*') c = '+';
        return core::decodeTextBase64(data);
    }
    Variant master(std::int32_t orderId) {
        return scalar("SELECT Master_OrderID FROM tvSupplierOrders WHERE OrderID=" + std::to_string(orderId));
    }
};

// The description's ampersand and angle brackets travel as entities, its quotes as written.
TEST_F(OrderUpload, TheOrderTravelsAsBase64XmlInTheQueryAndItsCatalogIdIsStored) {
    services.queueCatalogAnswer("1523");
    run("SincronizarOrdenDeCompra", "61", OrdersModule);

    const std::string expected =
        "<Document><HEADER><Branch_OrderID>61</Branch_OrderID><DateOrder>15/11/2026</DateOrder><Currency>MXN</Currency>"
        "<SubTotal>25.5</SubTotal><VAT>12.8</VAT><Total>28.77</Total><Language>3</Language><Rate>1</Rate></HEADER>"
        "<ITEMS><ITEM><Quantity>2</Quantity><StockID>9001</StockID><Key>T-1</Key>"
        "<Description>Tornillos \"3/8\" &amp; tuercas &lt;1/4&gt; d'Ana</Description><Price__Unit>10</Price__Unit>"
        "<Total>20</Total>"
        "<LineNbr>1</LineNbr><VATPerc>16</VATPerc></ITEM>"
        "<ITEM><Quantity>1</Quantity><StockID>9002</StockID><Key>L-2</Key><Description>Lámpara</Description>"
        "<Price__Unit>5.5</Price__Unit><Total>5.5</Total><LineNbr>2</LineNbr><VATPerc>0</VATPerc></ITEM></ITEMS></Document>";
    const auto requests = services.catalogRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/catalogo/AddEditDocument.asp");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[0].query.substr(0, requests[0].query.find("&Data=")), "DocumentType=OC&DB=CATDB&GLN=7501234567893");
    EXPECT_EQ(uploaded(requests[0]), expected);
    // Base64's "+" travels as "*"; "/" and "=" as they are.
    ASSERT_NE(core::encodeTextBase64(expected).find('+'), std::string::npos);
    EXPECT_EQ(requests[0].query.find('+'), std::string::npos);

    EXPECT_EQ(master(61), Variant(1523));
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Orden de compra|Se sincronizaron 1 documento(s)"});
    EXPECT_TRUE(refreshGrid());
}

TEST_F(OrderUpload, WhatTheDocumentHoldsForOrdersWithoutLinesOrRows) {
    EXPECT_EQ(operations::purchaseOrderDocument(*conn, 62),
              "<Document><HEADER><Branch_OrderID>62</Branch_OrderID><DateOrder>16/11/2026 09:30:00</DateOrder>"
              "<Currency>MXN</Currency><SubTotal>0</SubTotal><VAT>0</VAT><Total>0</Total><Language>3</Language>"
              "<Rate>1</Rate></HEADER><ITEMS></ITEMS></Document>");
    EXPECT_EQ(operations::purchaseOrderDocument(*conn, 404), "<Document><ITEMS></ITEMS></Document>");
}

TEST_F(OrderUpload, TheAddressIsTheSameWithOrWithoutTheFinalSlashAndItsSettingsStayValues) {
    run("SincronizarOrdenDeCompra", "62", OrdersModule);
    setParameter("URLCentralCatalog", services.address() + "/catalogo/");
    run("SincronizarOrdenDeCompra", "62", OrdersModule);
    // Answered Yes: the order was synchronised by the first upload.
    ASSERT_EQ(services.catalogRequests().size(), 1u);
    ui->queue(ui::Answer::Yes);
    run("SincronizarOrdenDeCompra", "62", OrdersModule);
    auto requests = services.catalogRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, requests[1].path);
    EXPECT_EQ(requests[0].query, requests[1].query);

    // A setting holding "&" or "=" cannot add a key of its own to the query.
    setParameter("DBCentralCatalog", "CAT&GLN=otro");
    ui->queue(ui::Answer::Yes);
    run("SincronizarOrdenDeCompra", "62", OrdersModule);
    requests = services.catalogRequests();
    EXPECT_EQ(requests.back().query.substr(0, requests.back().query.find("&Data=")),
              "DocumentType=OC&DB=CAT%26GLN%3Dotro&GLN=7501234567893");
}

TEST_F(OrderUpload, ASynchronisedOrderIsSentAgainOnlyWhenTheUserSaysSo) {
    ui->queue(ui::Answer::No);
    run("SincronizarOrdenDeCompra", "63", OrdersModule);
    EXPECT_TRUE(services.catalogRequests().empty());
    EXPECT_EQ(titledMessages(),
              (std::vector<std::string>{"Orden de compra|Esta orden de compra ya se sincronizo. Desea volver a subir la "
                                        "orden de compra (remplazara la orden de compra anterior)",
                                        "Orden de compra|No se sincronizaron ningun documento"}));
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui->messages()[0].buttons, ui::Buttons::YesNo);
    EXPECT_FALSE(refreshGrid());

    services.queueCatalogAnswer("1600");
    ui->queue(ui::Answer::Yes);
    run("SincronizarOrdenDeCompra", "63, 61", OrdersModule);
    EXPECT_EQ(master(63), Variant(1600));
    EXPECT_EQ(master(61), Variant(1));
    EXPECT_EQ(ui->messages().back().text, "Se sincronizaron 2 documento(s)");
}

TEST_F(OrderUpload, ARefusedUploadIsReportedAndTheRunGoesOn) {
    services.queueCatalogAnswer("0");
    services.queueCatalogAnswer("Error: base de datos no encontrada");
    run("SincronizarOrdenDeCompra", "61, 62", OrdersModule);

    const std::string failure = "Sincronización de orden de compra|No se sincronizo correctamente el ID";
    const std::string where = " con el host: " + services.address() + "/catalogo/\r\nDB: CATDB\r\n GLN: 7501234567893";
    EXPECT_EQ(titledMessages(), (std::vector<std::string>{failure + "61" + where, failure + "62" + where,
                                                          "Orden de compra|No se sincronizaron ningun documento"}));
    EXPECT_EQ(master(61), Variant(0));
    EXPECT_EQ(master(62), Variant(0));
    EXPECT_TRUE(refreshGrid());
    // The request as sent is written down for whoever looks into it.
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_NE(diagnostics[0].find("AddEditDocument.asp?DocumentType=OC&DB=CATDB"), std::string::npos) << diagnostics[0];
}

TEST_F(OrderUpload, AnHttpErrorIsAFailedUploadNotAnIdentifier) {
    services.queueCatalogAnswer("77", 500);
    services.queueCatalogAnswer("78", 404);
    run("SincronizarOrdenDeCompra", "61, 62", OrdersModule);

    const std::string failure = "Sincronización de orden de compra|No se sincronizo correctamente el ID";
    const std::string where = " con el host: " + services.address() + "/catalogo/\r\nDB: CATDB\r\n GLN: 7501234567893";
    EXPECT_EQ(titledMessages(),
              (std::vector<std::string>{
                  failure + "61" + where + "\r\nEl servidor respondió con el estado HTTP 500 (Internal Server Error)",
                  failure + "62" + where + "\r\nEl servidor respondió con el estado HTTP 404 (Not Found)",
                  "Orden de compra|No se sincronizaron ningun documento"}));
    EXPECT_EQ(master(61), Variant(0));
    EXPECT_EQ(master(62), Variant(0));
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_NE(diagnostics[0].find("HTTP 500"), std::string::npos) << diagnostics[0];
}

TEST_F(OrderUpload, AModuleWithoutItsKeyOnlyGetsIt) {
    run("SincronizarOrdenDeCompra", "61", 6005);
    EXPECT_EQ(scalar("SELECT FieldName FROM engModules WHERE ModuleID=6005"), Variant("OrderID"));
    EXPECT_TRUE(services.catalogRequests().empty());
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_FALSE(refreshGrid());
}

TEST_F(OrderUpload, AnUnreachableCatalogEndsTheRunWithAnError) {
    seed("DELETE FROM engParameters WHERE [Key] = 'URLCentralCatalog';");
    EXPECT_NE(raisedBy([&] { run("SincronizarOrdenDeCompra", "61", OrdersModule); }), "(nothing raised)");
    setParameter("URLCentralCatalog", "http://127.0.0.1:1/catalogo");
    EXPECT_NE(raisedBy([&] { run("SincronizarOrdenDeCompra", "61", OrdersModule); }), "(nothing raised)");
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(master(61), Variant(0));
}

}  // namespace
}  // namespace opstest
