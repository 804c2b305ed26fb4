// The stamp-only service: the CFDI sealed here with a throwaway key pair, the returned stamp
// spliced into it.

#include <gtest/gtest.h>

#include "cfdi/model/host_services.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/date.h"
#include "platform/xml/document.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"
#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

// A timbre with fixed values and no XML declaration of its own. Each attribute reappears in the
// document's Respuesta fields in the first test, and the complement check expects exactly this
// text spliced into the sealed CFDI.
const std::string Stamp =
    "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" version=\"1.0\" "
    "selloSAT=\"c2VsbG9TQVQ=\" UUID=\"" + std::string(Uuid) +
    "\" noCertificadoSAT=\"20001000000100003992\" FechaTimbrado=\"2014-03-04T15:06:10\" selloCFD=\"c2VsbG9DRkQ=\"/>";

class StampOnlyTest : public MySuiteTest {
protected:
    void SetUp() override {
        MySuiteTest::SetUp();
        // The fixture's PAC number for these tests; the first test expects the stamped document's
        // PAC field to equal it.
        pac = 3;
    }
    // A successful TIMBRAR answer whose TimeStamp carries milliseconds and whose payload is the
    // stamp behind a declaration. The document's date keeps whole seconds, and a waiting record is
    // expected to hold exactly this text.
    static std::string stampedAnswer() {
        return answerText({{{"Result", "true"}, {"TimeStamp", "2014-03-04T15:06:10.347"}},
                           base64("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Stamp)});
    }
    // The sealed CFDI the service received.
    std::string sentCfdi() const {
        // Exactly one request is expected per stamping in the tests that call this.
        const auto sent = production.received();
        EXPECT_EQ(sent.size(), 1u);
        // Returning early keeps back() off an empty vector when the size check above has already
        // failed.
        if (sent.empty()) return {};
        const std::string& data = sent.back().data1;
        EXPECT_EQ(data.rfind("<![CDATA[", 0), 0u);
        // Strips the 9 characters of "<![CDATA[" and the 3 of "]]>": for "<![CDATA[<a/>]]>" (16
        // long), substr(9, 4) gives "<a/>".
        return data.substr(9, data.size() - 12);
    }
};

TEST_F(StampOnlyTest, SealedCfdiIsStampedAndItsFilesMade) {
    // One answer for the TIMBRAR transaction, so a second request would have nothing prepared for
    // it.
    answerByTransaction(production, {{"TIMBRAR", {stampedAnswer()}}});
    auto d = sampleDocument();
    // 1 is the success outcome; on failure the shown texts explain why.
    ASSERT_EQ(stampOnly.stamp(*d), 1) << ::testing::PrintToString(messageTexts());

    const std::string sealed = sentCfdi();
    // The text the service got must carry a valid seal by the document's key, checked before the
    // stamp is looked at.
    expectSealed(*d, sealed);
    EXPECT_EQ(production.received()[0].transaction, "TIMBRAR");
    // The stamp-only request carries the CFDI in its first data field only.
    EXPECT_EQ(production.received()[0].data2, "");

    // The stamp goes into the empty complement, without its own declaration.
    std::string expected = sealed;
    const std::string empty = "<cfdi:Complemento/>";
    ASSERT_NE(expected.find(empty), std::string::npos);
    // Only the first empty complement is replaced, and the stamp goes in without the declaration
    // that came with it in the answer.
    expected.replace(expected.find(empty), empty.size(), "<cfdi:Complemento>" + Stamp + "</cfdi:Complemento>");
    // The file gets a trailing CRLF, while the base64 kept on the document is of the text without
    // it.
    EXPECT_EQ(fs::readFile(documentFile(*d, "XML")), expected + "\r\n");
    EXPECT_EQ(d->RespuestaArchivoXML, base64(expected));

    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-04T15:06:10");
    EXPECT_EQ(d->RespuestaCFDISelloDigitalSAT, "c2VsbG9TQVQ=");
    EXPECT_EQ(d->RespuestaCFDISelloDigitalEmisor, "c2VsbG9DRkQ=");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "20001000000100003992");
    EXPECT_EQ(d->RespuestaDateDocument, runtime::fromCivil(2014, 3, 4, 15, 6, 10));  // fractions dropped
    // Differs from the stamp's FechaTimbrado and uses a space, not "T", so it is not copied from
    // the stamp.
    EXPECT_EQ(d->RespuestaCFDIFechaExpedicion, "2014-03-04 15:05:09");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoEmisor, d->noCertificado);
    // No QR service is configured: its own message, the bare prefix, and the stamping goes on.
    EXPECT_EQ(d->RespuestaCFDITimbreImage, "data:image/png;base64,");
    EXPECT_EQ(d->Folio, "101");
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->RespuestaError, "");
    EXPECT_EQ(d->PAC, 3);
    EXPECT_EQ(stores, 1) << "the stamp is stored first, then completed";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"JustCreate"}));
    // The base name joins the issuer RFC, document type, document id and receiver RFC; one HTML
    // page is converted to a PDF of the same base.
    const std::string base = (workFolder / "CFD").string() + "/AAA010101AAA_FACTURA_CFDi-2000045_BBB020202BB2.";
    EXPECT_EQ(converted, (std::vector<std::pair<std::string, std::string>>{{base + "HTML", base + "PDF"}}));
    EXPECT_EQ(captions.back(), "Timbrando - Documento timbrado con éxito");
    // The status window's progress bar ends at 8 after a full stamping.
    EXPECT_EQ(cfdi::statusWindow()->progressBar("pgbStatusProcess").value(), 8);
}

// A refusal and a SOAP fault give different outcomes, texts and mail counts, and neither leaves a
// file or a save.
TEST_F(StampOnlyTest, RefusalAndUnreadableAnswers) {
    struct Case {
        const char* why;
        std::string answer;
        int outcome;
        std::string error;
        int mails;
    };
    // The refusal joins Description, Hint and Data with CRLF and sends one error mail; the fault
    // returns -4 with a longer text and no mail.
    const Case cases[] = {
        {"refused",
         answerText({{{"Result", "false"}, {"Description", "Sello inválido"}, {"Hint", "Revise"}, {"Data", "301"}}}), 0,
         "Sello inválido\r\nRevise\r\n301", 1},
        {"fault, told with its own text", faultText("Server was unable"), -4,
         "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)\nDocumento 2000045: MySuite "
         "(solo timbrado) respondió con un error: Server was unable. El PAC pudo haberlo timbrado: el siguiente "
         "Timbrar de este documento le pedirá ese timbre antes de timbrar otro; no lo capture de nuevo.",
         0},
    };
    for (const auto& c : cases) {
        // Records, stamp records and the mail count are reset so each case is judged only on its
        // own stamping.
        ui->clearRecords();
        forgetStampRecords();
        errorMails = 0;
        answerByTransaction(production, {{"TIMBRAR", {c.answer}}});
        auto d = sampleDocument();
        EXPECT_EQ(stampOnly.stamp(*d), c.outcome) << c.why;
        EXPECT_EQ(d->RespuestaError, c.error) << c.why;
        // Both failures leave the document in status -1.
        EXPECT_EQ(d->CFDStatusID, -1) << c.why;
        EXPECT_EQ(errorMails, c.mails) << c.why;
        EXPECT_EQ(saves, 0) << c.why;
        ASSERT_EQ(messages().size(), 1u) << c.why;
        // The title names the document only in the case that mails.
        EXPECT_EQ(messages()[0].title, c.mails ? "Error al momento de timbrar (documento 2000045)"
                                               : "Error al momento de timbrar")
            << c.why;
        EXPECT_FALSE(std::filesystem::exists(documentFile(*d, "XML"))) << c.why;
        // Documents from this case are dropped so the next sampleDocument starts fresh.
        documents->clear();
    }
}

// No answer came: the request fails at sending, after the transport said why. When the
// transport says it never left (the connection refused), nothing waits; else it waits in its
// record to go again as it was.
TEST_F(StampOnlyTest, NoAnswerFailsAtSendingAndWaitsOnlyIfTheRequestLeft) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
        bool recordStays;
    };
    const Case cases[] = {
        {"connection refused", [] { config::set("Sellaro", "MySuiteProductionAddress", "https://127.0.0.1:1"); }, false},
        {"error page", [this] { production.answerWith([](const Received&) { return std::pair<int, std::string>{503, "<html/>"}; }); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        forgetStampRecords();
        c.arrange();
        auto d = sampleDocument();
        // Both cases return -2, the failure at sending.
        EXPECT_EQ(stampOnly.stamp(*d), -2);
        // Address and answer handler are restored at once so the next case, and anything after,
        // talks to the fixture server normally.
        config::set("Sellaro", "MySuiteProductionAddress", production.address());
        production.answerWith({});
        // One box: the document, the transport's failure in Spanish, and whether the PAC may hold it.
        const std::string lead = "Problema al enviar al servidor de CFD  (Error 2)\nDocumento " +
                                 std::to_string(d->DocumentID) +
                                 (c.recordStays ? ": no llegó la respuesta de " : ": la solicitud no se envió a ") +
                                 "MySuite (solo timbrado). ";
        EXPECT_TRUE(d->RespuestaError.starts_with(lead)) << d->RespuestaError;
        EXPECT_NE(d->RespuestaError.find(c.recordStays ? "El PAC pudo haberlo timbrado" : "La solicitud no salió de este equipo"),
                  std::string::npos)
            << d->RespuestaError;
        EXPECT_EQ(d->CFDStatusID, -1);
        EXPECT_EQ(titles(), (std::vector<std::string>{"Error al momento de timbrar"}));
        EXPECT_EQ(messageTexts(), std::vector<std::string>{d->RespuestaError});
        // The stamp record survives only when the request may have reached the PAC, so it can be
        // sent again unchanged.
        EXPECT_EQ(std::filesystem::exists(cfdi::pac::stampRecordFile(*d)), c.recordStays);
        // A failure at sending stores, saves and mails nothing.
        EXPECT_EQ(saves + stores + errorMails, 0);
        documents->clear();
    }
}

// MySuite answers a CFDI it stamped before "previamente timbrado" (a failed result, code 307):
// a stamp, never a refusal. The stamp it gives back is stored; when it gives none, the request
// stays in its record and the user is told, as when the text sent again is refused (the
// service may have stamped it the first time).
TEST_F(StampOnlyTest, APreviouslyStampedAnswerIsAStamp) {
    // The first answer to each case is unreadable, so the first stamping fails as AnswerFailed and
    // leaves its request in a record.
    const std::string unreadable = "<html><body>Gateway Timeout</body></html>";
    // A failed result with code 307 and a TimeStamp: the answer for a CFDI already stamped.
    const std::map<std::string, std::string> stampedBefore = {{"Result", "false"}, {"Code", "307"},
                                                              {"Description", "CFDI previamente timbrado"},
                                                              {"Hint", ""}, {"Data", ""},
                                                              {"TimeStamp", "2014-03-04T15:06:10"}};
    struct Case {
        const char* why;
        std::string answer;
        int outcome;
        std::string told;  // "" when stored
    };
    // Only the case with a stamp given back is stored; the other two keep the record and tell the
    // user why.
    const Case cases[] = {
        {"stamp given back", answerText({stampedBefore, base64("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Stamp)}),
         cfdi::pac::Done, ""},
        {"stamp not given", answerText({stampedBefore}), cfdi::pac::NotDone,
         "respondió que ya lo había timbrado, pero no dio el timbre: CFDI previamente timbrado"},
        {"text sent again refused",
         answerText({{{"Result", "false"}, {"Code", "301"}, {"Description", "Sello inválido"}, {"Hint", "h"}, {"Data", ""}}}),
         cfdi::pac::NotDone, "el PAC lo rechazó: Sello inválido"},
    };
    // The clock is fixed so the resent request is still inside the CFDI's validity window.
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 4, 16, 0); });  // within the CFDI's 72 hours
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        forgetStampRecords();
        // Two answers queued in order: the unreadable one for the first request, the case's answer
        // for the second.
        answerByTransaction(production, {{"TIMBRAR", {unreadable, c.answer}}});
        // Requests left by earlier cases are counted so only this case's two are checked.
        const std::size_t before = production.received().size();
        auto first = sampleDocument();
        ASSERT_EQ(stampOnly.stamp(*first), cfdi::pac::AnswerFailed);
        ui->clearRecords();
        auto again = sampleDocument();
        EXPECT_EQ(stampOnly.stamp(*again), c.outcome);
        const auto sent = production.received();
        ASSERT_EQ(sent.size(), before + 2);
        // The second request resends the first one's text instead of sealing a new CFDI.
        EXPECT_EQ(sent[before + 1].data1, sent[before].data1) << "sent again as it was";
        const bool stored = c.told.empty();
        // The record is removed only when the stamp is stored.
        EXPECT_EQ(cfdi::pac::readStampRecord(*again).has_value(), !stored);
        if (stored) {
            EXPECT_EQ(again->CFDStatusID, 3);
            EXPECT_EQ(again->RespuestaCFDIFolioFiscal, Uuid);
            EXPECT_TRUE(std::filesystem::exists(documentFile(*again, "XML")));
            EXPECT_EQ(stores, 1);
        } else {
            EXPECT_EQ(again->CFDStatusID, -1);
            // A stamp left pending is shown under "Timbre pendiente", not as a timbrado error.
            EXPECT_EQ(titles(), (std::vector<std::string>{"Timbre pendiente"}));
            EXPECT_NE(messages()[0].text.find(c.told), std::string::npos) << messages()[0].text;
            EXPECT_EQ(stores, 0);
        }
        // Only the refused case goes on to a third attempt.
        if (c.told.find("lo rechazó") != std::string::npos) {
            // Refused once sent again, the text is not sent a third time: each Timbrar tells the
            // clerk again what to do, until the record is settled by hand.
            ui->clearRecords();
            auto third = sampleDocument();
            EXPECT_EQ(stampOnly.stamp(*third), cfdi::pac::NotDone);
            // The count stays at two, so the third Timbrar sent nothing.
            EXPECT_EQ(production.received().size(), before + 2) << "nothing sent a third time";
            EXPECT_EQ(titles(), (std::vector<std::string>{"Timbre pendiente"}));
            EXPECT_NE(messages()[0].text.find(c.told), std::string::npos) << messages()[0].text;
            // The repeated message also tells the clerk to delete the record.
            EXPECT_NE(messages()[0].text.find("borre el registro"), std::string::npos) << messages()[0].text;
            EXPECT_TRUE(cfdi::pac::readStampRecord(*third).has_value());
        }
        // stores accumulates across cases in one test, so it is reset for the next case's check.
        stores = 0;
        documents->clear();
    }
    runtime::resetClock();
}

TEST_F(StampOnlyTest, AStampedDocumentStaysStampedWhenItsFilesFail) {
    answerByTransaction(production, {{"TIMBRAR", {stampedAnswer()}}});
    // Only the "XML.A20" extension gets a usable name; every other file goes under a folder that
    // does not exist, so writing the document's files fails.
    cfdi::model::hostServices().buildCfdFileName = [](std::int32_t id, std::string_view extension) {
        if (extension == "XML.A20") return "A20-" + std::to_string(id) + ".XML";
        return "no-such-folder/doc." + std::string(extension);
    };
    auto d = sampleDocument();
    // The outcome is still success and the status 3, because the stamp was stored before the files
    // were tried.
    EXPECT_EQ(stampOnly.stamp(*d), 1);
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->Folio, "101");
    EXPECT_EQ(stores, 1) << "stored with its UUID before the file was tried";
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_FALSE(d->RespuestaCFDISelloDigitalSAT.empty());
    // The error begins by saying the document was stamped, with its UUID, so the failure of the
    // files is not read as a failed stamping.
    EXPECT_EQ(d->RespuestaError.rfind("El documento quedó timbrado (UUID " + std::string(Uuid) + ")", 0), 0u)
        << d->RespuestaError;
    EXPECT_EQ(titles(), (std::vector<std::string>{"Error al momento de timbrar"}));
}

// A stamp the host database does not take waits, with MySuite's answer, in the document's
// record, and is stored from there by the next stamping with no request.
TEST_F(StampOnlyTest, AStampThatCannotBeStoredWaitsInItsRecord) {
    answerByTransaction(production, {{"TIMBRAR", {stampedAnswer()}}});
    // The host store fails with this message for every attempt until it is cleared.
    storeFailure = "disk I/O error";
    auto d = sampleDocument();
    // The PAC's stamp is read onto the document, but the outcome is NotStored and nothing is
    // saved.
    EXPECT_EQ(stampOnly.stamp(*d), cfdi::pac::NotStored);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(std::filesystem::exists(documentFile(*d, "XML"))) << "no files without a stored stamp";
    const auto record = cfdi::pac::readStampRecord(*d);
    ASSERT_TRUE(record.has_value());
    // The record keeps the answer verbatim with its UUID, so the next stamping can store it
    // without a request.
    EXPECT_EQ(record->answer, stampedAnswer());
    EXPECT_EQ(record->uuid, Uuid);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Guardando timbre"}));
    EXPECT_NE(messages()[0].text.find(std::string("(UUID ") + Uuid + ")"), std::string::npos) << messages()[0].text;

    // With the store working again, the next stamping stores from the record.
    storeFailure.clear();
    auto again = sampleDocument();
    EXPECT_EQ(stampOnly.stamp(*again), cfdi::pac::Done);
    EXPECT_EQ(production.received().size(), 1u) << "no second request";
    EXPECT_EQ(again->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_TRUE(std::filesystem::exists(documentFile(*again, "XML")));
    // Once stored, the record is gone.
    EXPECT_FALSE(cfdi::pac::readStampRecord(*again).has_value());
}

TEST_F(StampOnlyTest, NothingGoesOutForAStampedDocumentOrAFailedSeal) {
    answerByTransaction(production, {{"TIMBRAR", {stampedAnswer()}}});
    auto stamped = sampleDocument();
    // Status 3 with a UUID marks the document as already stamped; stamping returns 0 and changes
    // neither status nor folio.
    stamped->CFDStatusID = 3;
    stamped->RespuestaCFDIFolioFiscal = Uuid;
    stamped->Folio = "7";
    EXPECT_EQ(stampOnly.stamp(*stamped), 0);
    EXPECT_EQ(stamped->CFDStatusID, 3);
    EXPECT_EQ(stamped->Folio, "7");

    // A key file that does not exist makes sealing fail before any request.
    parameters["CFDArchivoKEY"] = automation::Variant("/no/existe.key");
    auto unsealed = sampleDocument();
    EXPECT_EQ(stampOnly.stamp(*unsealed), -1);
    EXPECT_EQ(unsealed->CFDStatusID, -1);
    const std::string& error = unsealed->RespuestaError;
    EXPECT_EQ(error.rfind("No se pudo sellar el CFDI: ", 0), 0u) << error;
    // The error quotes the sealing's own failure, so the missing path appears in it.
    EXPECT_NE(error.find("/no/existe.key"), std::string::npos) << "the sealing's own failure: " << error;

    // Neither document sent a request or touched the store.
    EXPECT_TRUE(production.received().empty());
    EXPECT_EQ(stores + saves, 0);
}

TEST_F(StampOnlyTest, TheStampedFileIsWellFormedOrItsFailureReported) {
    struct Case {
        const char* why;
        std::string stamp;
        bool written;
    };
    // Three spellings of the declaration, or none, are written as well-formed files; a stamp cut
    // to 60 characters cannot be spliced and is reported as NotStored.
    const Case cases[] = {
        {"lower-case declaration", "<?xml version='1.0' encoding='utf-8'?>\r\n" + Stamp, true},
        {"declaration after a byte-order mark", "\xEF\xBB\xBF<?XML version=\"1.0\" encoding=\"UTF-8\"?>" + Stamp, true},
        {"no declaration", Stamp, true},
        {"a stamp cut short", Stamp.substr(0, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        forgetStampRecords();
        answerByTransaction(production,
                            {{"TIMBRAR", {answerText({{{"Result", "true"}, {"TimeStamp", "2014-03-04T15:06:10"}},
                                                      base64(c.stamp)})}}});
        auto d = sampleDocument();
        EXPECT_EQ(stampOnly.stamp(*d), c.written ? cfdi::pac::Done : cfdi::pac::NotStored);
        // The PAC's stamp counts whether or not its file could be written.
        EXPECT_EQ(d->CFDStatusID, 3) << "stamped by the PAC, whatever became of its file";
        const auto file = documentFile(*d, "XML");
        if (c.written) {
            EXPECT_EQ(d->RespuestaError, "");
            ASSERT_TRUE(std::filesystem::exists(file));
            xml::Document written;
            EXPECT_TRUE(written.load(file)) << written.parseError().describe();
            EXPECT_EQ(fs::readFile(file).find("<?"), 0u) << "one declaration, at the start";
            EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
        } else {
            // Its request waits in the record: the next stamping gets the stamp given, sealing nothing anew.
            EXPECT_EQ(d->RespuestaError.rfind("El PAC timbró el documento", 0), 0u) << d->RespuestaError;
            EXPECT_NE(d->RespuestaError.find("sin sellar un CFDI nuevo"), std::string::npos) << d->RespuestaError;
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(titles(), (std::vector<std::string>{"Guardando timbre"}));
        }
        documents->clear();
        // The queued answer and any written file are cleared so the next case starts with neither.
        production.answerWith({});
        std::filesystem::remove(file);
    }
}

TEST_F(StampOnlyTest, InvalidDocumentIsNeverSent) {
    // Message boxes are off for this test, yet one title is still recorded.
    cfdi::hostContext().showMsg = false;
    auto d = sampleDocument();
    // A one-letter receiver RFC fails validation, so stamping returns 0 and nothing is sent.
    d->RFCReceptor = "X";
    EXPECT_EQ(stampOnly.stamp(*d), 0);
    EXPECT_TRUE(production.received().empty());
    EXPECT_EQ(d->RespuestaError, "Error de validación - El R.F.C. del cliente no es válido");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Error al momento de timbrar"}));
}

}  // namespace
}  // namespace mysuitetest
