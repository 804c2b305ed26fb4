// Cancelling through the full invoicing service.

#include <gtest/gtest.h>

#include "cfdi/pac/mysuite/client.h"
#include "cfdi/thread_state.h"
#include "platform/config/config.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

class CancelTest : public MySuiteTest {
protected:
    std::shared_ptr<cfdi::model::Document> stampedDocument(const std::string& uuid) {
        auto d = sampleDocument();
        d->PAC = 1;
        d->Folio = "1500";
        d->RespuestaCFDIFolioFiscal = uuid;
        d->CancelledOn = automation::Variant(runtime::fromCivil(2014, 4, 1));
        return d;
    }
    static std::string refused(const std::string& code, const std::string& data = "datos") {
        return answerText({{{"Result", "false"}, {"Code", code}, {"Description", "No se puede"}, {"Hint", "pista"}, {"Data", data}}});
    }
    static std::string cancelled() {
        return answerText({{{"Result", "true"}, {"Identifier/CancelledTimeStamp", "2014-04-01T09:30:00"}}});
    }
    std::vector<std::vector<std::string>> sentData() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : production.received()) out.push_back({r.transaction, r.data1, r.data2, r.data3});
        return out;
    }
};

TEST_F(CancelTest, ByUuidOrElseByBatchAndSerial) {
    answerByTransaction(production, {{"CANCEL_XML", {cancelled()}}});
    auto byUuid = stampedDocument("U-1");
    EXPECT_EQ(fullService.cancel(*byUuid), 1);
    auto bySerial = stampedDocument("");
    EXPECT_EQ(fullService.cancel(*bySerial), 1);
    EXPECT_EQ(sentData(), (std::vector<std::vector<std::string>>{{"CANCEL_XML", "U-1", "", ""},
                                                                 {"CANCEL_XML", "A", "1500", ""}}));
    EXPECT_EQ(byUuid->CFDStatusCancelledID, 3);
    EXPECT_EQ(byUuid->RespuestaDateCancelled, runtime::fromCivil(2014, 4, 1, 9, 30, 0));
    EXPECT_EQ(byUuid->RespuestaError, "");
    EXPECT_EQ(byUuid->RespuestaMySuiteXML, cancelled());
    EXPECT_EQ(captions.back(), "Cancelando - Documento cancelado con éxito");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(saves, 0);
}

// No answer: one box, naming the document, why in Spanish and what to do; the status says failed.
TEST_F(CancelTest, NoAnswerIsToldOnceNamingTheDocument) {
    config::set("Sellaro", "MySuiteProductionAddress", "https://127.0.0.1:1");
    auto d = stampedDocument("U-1");
    EXPECT_EQ(fullService.cancel(*d), -2);
    config::set("Sellaro", "MySuiteProductionAddress", production.address());
    EXPECT_EQ(d->CFDStatusCancelledID, -1);
    EXPECT_EQ(d->RespuestaError, "Problema al enviar al servidor de CFD  (Error 2)\nDocumento " +
                                     std::to_string(d->DocumentID) +
                                     ": la solicitud no se envió a MySuite. No se pudo comunicar con el servidor "
                                     "«127.0.0.1:1»: no aceptó la conexión o no está en línea. Revise la conexión a "
                                     "Internet y vuelva a intentar. Vuelva a cancelarlo cuando haya conexión.");
    EXPECT_EQ(titles(), std::vector<std::string>{"Error al momento de cancelar"});
    EXPECT_EQ(messageTexts(), std::vector<std::string>{d->RespuestaError});
}

TEST_F(CancelTest, UnknownDocumentIsLookedUpByBatchAndSerialOnItsHostDate) {
    hostDocumentDated(45, "2014-03-04", 2);  // DocumentID 2000045 less the range
    answerByTransaction(production,
                        {{"CANCEL_XML", {refused("5024"), cancelled()}},
                         {"LOOKUP_ISSUED_BATCH_AND_SERIAL",
                          {answerText({{{"Result", "true"}},
                                       "2",
                                       foundList({{"A", "1500", "U-OTRO", "2014-03-01T08:00:00"},
                                                  {"A", "1500", "U-BUENO", "2014-03-04T15:05:09"}})})}}});
    auto d = stampedDocument("U-VIEJO");
    EXPECT_EQ(fullService.cancel(*d), 1);
    EXPECT_EQ(sentData(), (std::vector<std::vector<std::string>>{{"CANCEL_XML", "U-VIEJO", "", ""},
                                                                 {"LOOKUP_ISSUED_BATCH_AND_SERIAL", "A", "1500", ""},
                                                                 {"CANCEL_XML", "U-BUENO", "", ""}}));
}

TEST_F(CancelTest, AServiceThatNeverKnowsTheDocumentEndsInARefusal) {
    answerByTransaction(production, {{"CANCEL_XML", {refused("5024")}},
                                     {"LOOKUP_ISSUED_BATCH_AND_SERIAL", {answerText({{{"Result", "true"}}, "0"})}}});
    auto d = stampedDocument("U-1");
    EXPECT_EQ(fullService.cancel(*d), 0);
    EXPECT_EQ(production.received().size(), 3u);
    EXPECT_EQ(d->CFDStatusCancelledID, -1);
    EXPECT_EQ(errorMails, 1);
}

TEST_F(CancelTest, CancelledBeforeCountsOnlyWhenTheHostAskedForIt) {
    const std::string data = "****** Mensaje ****** Fecha de marca de cancelado=2014-03-20T11:12:13 por el emisor";
    answerByTransaction(production, {{"CANCEL_XML", {refused("3027", data)}}});
    auto asked = stampedDocument("U-1");
    EXPECT_EQ(fullService.cancel(*asked), 1);
    EXPECT_EQ(asked->CFDStatusCancelledID, 3);
    EXPECT_EQ(asked->RespuestaDateCancelled, runtime::fromCivil(2014, 3, 20, 11, 12, 13));
    EXPECT_EQ(errorMails, 0);

    cfdi::hostContext().showMsg = false;  // a refusal is shown all the same
    auto notAsked = stampedDocument("U-2");
    notAsked->CancelledOn = automation::Variant();
    EXPECT_EQ(fullService.cancel(*notAsked), 0);
    EXPECT_EQ(notAsked->CFDStatusCancelledID, -1);
    EXPECT_EQ(notAsked->RespuestaError, "No se puede\r\npista\r\n" + data);
    EXPECT_EQ(errorMails, 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].icon, ui::Icon::None);
    EXPECT_EQ(messages()[0].title, "Sellaro");
    EXPECT_EQ(captions.back(), "Cancelando - Error en la cancelación");
}

TEST_F(CancelTest, NotAllowedSendsNothingAndKeepsTheStatus) {
    canCancel = false;
    auto d = stampedDocument("U-1");
    d->CFDStatusCancelledID = 0;
    EXPECT_EQ(fullService.cancel(*d), 0);
    EXPECT_TRUE(production.received().empty());
    EXPECT_EQ(d->CFDStatusCancelledID, 0);
}

TEST_F(CancelTest, UnreadableAnswersEndAtTheReadingStage) {
    const std::string stage4 = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";
    for (const std::string& body : {faultText("Server was unable"), refused("no es número")}) {
        ui->clearRecords();
        cfdi::hostContext().showMsg = false;
        answerByTransaction(production, {{"CANCEL_XML", {body}}});
        auto d = stampedDocument("U-1");
        EXPECT_EQ(fullService.cancel(*d), -4) << body;
        EXPECT_EQ(d->CFDStatusCancelledID, -1);
        // A SOAP fault's own words come with the stage error.
        const bool fault = body.find("Server was unable") != std::string::npos;
        EXPECT_EQ(d->RespuestaError, fault ? stage4 + "\r\nServer was unable" : stage4);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, "Error al momento de cancelar");
        EXPECT_EQ(errorMails, 0);
        documents->clear();
    }
}

}  // namespace
}  // namespace mysuitetest
