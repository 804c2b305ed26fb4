// The account-service calls of a document, against a stand-in on 127.0.0.1.

#include <gtest/gtest.h>

#include "cfdi/model/document.h"
#include "cfdi/run/status_report.h"
#include "cfdi/thread_state.h"
#include "platform/config/config.h"
#include "platform/runtime/date.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tests/cfdi/run/service_standin.h"

namespace {

using automation::Variant;

class StatusReportTest : public cfditest::SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        config::set("Sellaro", "AccountServiceAddress", service.address());
        config::set("Sellaro", "AccountServiceFallbackAddress", service.address() + "/fallback");
        config::set("Sellaro", "InvoicingServiceAddress", service.address());
        cfdi::serviceAccount().pac = 2;
        cfdi::hostContext().softwareVersion = "QN2.5.13";
        cfdi::hostContext().cfdiBusinessEntityId = 77;
        cfdi::hostContext().documentTypeId = 5;
    }
    static cfdi::model::Document stampedNow() {
        cfdi::model::Document d;
        d.DocumentCFDID = 5821;
        d.TipoDeComprobante = "FACTURA";
        d.CFDStatusID = 3;
        d.FechaExpedicion = "2026-12-01T09:15:42";
        d.Serial = "A";
        d.Folio = "17";
        d.PAC = 1;
        d.RespuestaArchivoXML = "PGNmZGk+";
        return d;
    }
    runtest::ServiceStandin service;
};

TEST_F(StatusReportTest, StampedDocumentUploadsItsXmlThenReportsWithoutError) {
    cfdi::run::setDocumentStatus(stampedNow());
    EXPECT_TRUE(shown().empty());
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, "/ElectronicInvoicingService.svc");
    EXPECT_NE(calls[0].body.find(">5821<"), std::string::npos);
    EXPECT_NE(calls[0].body.find(">PGNmZGk+<"), std::string::npos);
    EXPECT_EQ(calls[1].path, "/SetDocumentStatus.aspx");
    EXPECT_EQ(calls[1].rawQuery, "");
    EXPECT_EQ(calls[1].body,
              "Cloud=0&DocumentCFDID=5821&DocumentType=FACTURA&PAC=2&CFDStatusID=3&CFDStatusError="
              "&DateDocument=2026-12-01+09%3A15&CFDSerial=A&CFDFolio=17&CFDStatusCancelledID=0"
              "&CFDStatusCancelError=&SoftwareVersion=QN2.5.13%2FDLL-CFDI" +
                  std::string(cfdi::run::ComponentVersion) + "&SolicitudXML=&RespuestaMySuiteXML=OK");
}

// The PAC's whole answer goes with a failure, in the request's body: one of 125 kB arrives whole
// and the address carries none of it.
TEST_F(StatusReportTest, FailuresCarryTheirTextAsOneValueAndTheRawAnswer) {
    auto d = stampedNow();
    d.CFDStatusID = -1;
    d.RespuestaError = "Error & más = #1";
    d.RespuestaMySuiteXML = "<raw>" + std::string(125 * 1024, 'x') + "</raw>";
    d.RespuestaMySuiteDocumentoExiste = "No";
    cfdi::run::setDocumentStatus(d);
    EXPECT_TRUE(shown().empty()) << (shown().empty() ? "" : shown()[0].text);
    ASSERT_EQ(service.calls().size(), 1u);  // no upload for a failed document
    const auto call = service.calls()[0];
    EXPECT_EQ(call.rawQuery, "");
    EXPECT_EQ(call.params.at("CFDStatusError"), "Error & más = #1");
    EXPECT_EQ(call.params.at("RespuestaMySuiteXML"), d.RespuestaMySuiteXML);
    EXPECT_EQ(call.params.at("RespuestaMySuiteDocumentoExiste"), "No");
    EXPECT_EQ(call.params.count("DateCancelled"), 0u);

    d.CFDStatusID = 3;
    d.CFDStatusCancelledID = -1;
    d.CancelledOn = Variant(runtime::fromCivil(2026, 12, 5, 18, 7));
    cfdi::run::setDocumentStatus(d);
    const auto cancel = service.calls().back();
    EXPECT_EQ(cancel.params.at("CFDStatusError"), "");
    EXPECT_EQ(cancel.params.at("CFDStatusCancelError"), "Error & más = #1");
    EXPECT_EQ(cancel.params.at("DateCancelled"), "2026-12-05 18:07");
}

TEST_F(StatusReportTest, RefusedReportAndFallbackAddress) {
    service.answer("/SetDocumentStatus.aspx", "0");
    auto d = stampedNow();
    d.RespuestaArchivoXML.clear();
    cfdi::run::setDocumentStatus(d);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Reportando estatus al servidor de CFDI",
                                           "Hubo un problema al conectarse con el servidor de CFDI"}));
    cfdi::serviceAccount().useFallbackServer = true;
    cfdi::run::setDocumentStatus(d);
    EXPECT_EQ(service.calls().back().path, "/fallback/cfd/SetDocumentStatus.asp");
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(StatusReportTest, UnreachableServiceIsShown) {
    config::set("Sellaro", "AccountServiceAddress", "https://127.0.0.1:1");
    auto d = stampedNow();
    d.RespuestaArchivoXML.clear();
    cfdi::run::setDocumentStatus(d);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Reportando estatus al servidor de CFDI");
    // The document, then the cause in the clerk's words.
    EXPECT_EQ(shown()[0].text.rfind("No se informó al servidor de CFDI el estado del documento " +
                                        std::to_string(d.DocumentID) + ".\nNo se pudo comunicar con el servidor «127.0.0.1:1»",
                                    0),
              0u)
        << shown()[0].text;
}

TEST_F(StatusReportTest, IdentifierAnswers) {
    struct Case {
        std::string answer;
        std::int32_t id;
    } cases[] = {{"DocumentCFDID=5821", 5821}, {"DocumentCFDID=0", 0}, {"5821", 0}, {"DocumentCFDID=abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        ui->clearRecords();
        service.answer("/GetDocumentCFDID.aspx", c.answer);
        EXPECT_EQ(cfdi::run::getDocumentCFDID(45), c.id) << c.answer;
        EXPECT_EQ(shown().size(), c.id ? 0u : 1u) << c.answer;
        if (!c.id && !shown().empty()) EXPECT_EQ(shown()[0].title, "Solicitando ID de documento");
    }
    EXPECT_EQ(service.calls().back().rawQuery, "Cloud=0&BusinessEntityID=77&DocumentTypeID=5&DocumentID=45");
}

}  // namespace
