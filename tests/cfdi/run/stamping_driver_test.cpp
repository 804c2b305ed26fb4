// The stamping roads as the host calls them (stamping_driver_fixture.h). One sale gets one stamp, and a
// stamp once received stays on file.

#include <fstream>

#include "platform/fs/file_io.h"
#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/platform/crypto/test_credentials.h"

namespace stampingdriver {
namespace {

// After the PAC's success answer nothing undoes the stamp: not a file that cannot be written,
// not an answer without its QR code. The next run finds it stamped and sends nothing.
TEST_F(StampingDriver, AReceivedStampStaysStoredAndIsNeverAskedForAgain) {
    struct Case {
        const char* name;
        StampAnswer answer;
        bool xmlWritable;
    };
    const Case cases[] = {
        {"the XML file cannot be written", StampAnswer::Success, false},
        {"the answer has no QR code", StampAnswer::SuccessWithoutQrCode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "'9'") + invoice(3, "'10'"));
        sf_->setStampAnswers({c.answer});
        // A folder where the stamped file should go.
        if (!c.xmlWritable) stdfs::create_directories(documentFile("11", "XML"));

        const auto first = olderLayoutCall(SfAccount, "1", {"ExecuteFunction", "ProcessCFD"});
        EXPECT_EQ(first.status, 0) << first.out;
        EXPECT_NE(first.out.find("Documentos timbrados: 1"), std::string::npos) << first.out;
        ASSERT_EQ(sf_->stampRequests().size(), 1u) << first.out;
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
        EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr(""), "11");
        EXPECT_EQ(uuidOf(1).size(), 36u) << first.out;
        EXPECT_EQ(cell("SELECT PAC FROM tvInvoicesCFD WHERE InvoiceID=1").toLong(), 2);
        EXPECT_NE(first.out.find("El documento quedó timbrado (UUID " + uuidOf(1) + ")"), std::string::npos)
            << first.out;

        const auto second = olderLayoutCall(SfAccount, "1", {"Timbrar"});
        EXPECT_EQ(second.status, 0) << second.out;
        EXPECT_EQ(sf_->stampRequests().size(), 1u) << second.out;
        EXPECT_NE(second.out.find("Documentos timbrados anteriormente: 1"), std::string::npos) << second.out;
    }
}

// A PAC answer of nested entities (a few hundred bytes that would expand to gigabytes) is
// refused by the XML layer: the run ends with the user told the answer could not be read, the
// document in error (to be confirmed with MySuite's full service, which may still issue it) and
// nothing stored.
TEST_F(StampingDriver, AnAnswerOfNestedEntitiesIsRefused) {
    for (const Pac& c : everyPac()) {
        SCOPED_TRACE(c.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(c.account) + invoice(1, "NULL"));
        c.service->setStampAnswers({StampAnswer::NestedEntities});
        const auto run = olderLayoutCall(c.account, "1", {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        ASSERT_EQ(c.service->stampRequests().size(), 1u) << run.out;
        // One box naming the document, in the clerk's words: no path into the answer.
        EXPECT_NE(run.out.find("MSGBOX Error al momento de timbrar | information | Problema en la interpretación de la "
                               "respuesta del servidor de CFD  (Error 4)\\nDocumento 1: la respuesta de "),
                  std::string::npos)
            << run.out;
        for (const auto& box : boxesShown(run.out)) EXPECT_EQ(box.find("/soap:"), std::string::npos) << box;
        EXPECT_NE(run.out.find(unansweredCount(c.account) + "1"), std::string::npos) << run.out;
        EXPECT_NE(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").textOr(""), "3");
        // The sealing leaves its row; nothing of a stamp is in it.
        EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoicesCFD WHERE CFDIFolioFiscal IS NOT NULL OR CFDIFechaCertificacion "
                       "IS NOT NULL OR CFDISelloDigitalSAT IS NOT NULL OR CFDFileXML IS NOT NULL")
                      .toLong(),
                  0);
    }
}

// Nothing half loaded is stamped: the invoice whose line has a VAT rate that is no number stays
// out, told naming the line and the column, and named with why in the run's report; the ones
// before and after it are stamped.
TEST_F(StampingDriver, ADocumentThatFailsToLoadIsNotSent) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + threeInvoicesTheSecondWithAVatRateThatIsNoNumber());
    const auto run = olderLayoutCall(SfAccount, "1, 2, 3", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Carga de documentos | information | Documento 2: El campo ConceptoExImpuestoTasa de "
                           "la partida 1 vale 'dieciseis', que no es un número"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(sf_->stampRequests().size(), 2u) << run.out;
    EXPECT_NE(run.out.find("Documentos timbrados: 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Documentos con Error: 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Documento (ID2): no se pudo cargar: El campo ConceptoExImpuestoTasa de la partida 1 vale "
                           "'dieciseis', que no es un número"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
    EXPECT_TRUE(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=2").isNull());
    EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=3").toLong(), 3);
    EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=3").textOr(""), "2");
}

// A run stopped by a host another desk keeps past the wait still names the document its load
// left out, beside those it did not get to.
TEST_F(StampingDriver, ARunStoppedByABusyHostNamesTheDocumentThatFailedToLoad) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + threeInvoicesTheSecondWithAVatRateThatIsNoNumber());
    const auto run = olderLayoutCallWhileAnotherDeskWrites(SfAccount, "1, 2, 3", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Procesando CFDI | information | Proceso detenido. Otro usuario está guardando en la "
                           "base de datos y no terminó a tiempo; espere un momento y vuelva a intentar.\\n\\n"
                           "Documento (ID2): no se pudo cargar: El campo ConceptoExImpuestoTasa de la partida 1 vale "
                           "'dieciseis', que no es un número\\n\\nSin procesar (2): ID1, ID3\\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(sf_->stampRequests().empty()) << run.out;
}

// A missing XML of a stamped document comes back from where the stamp lives: the host's copy
// beside the stamp, or the file service of the PAC that stamped it. No stamp request is sent,
// and UUID and number stay as they were.
TEST_F(StampingDriver, OpeningAStampedDocumentWhoseXmlIsGoneNeverStampsIt) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
    // Invoice 1 through Solución Factible, invoices 2 and 3 through the stamp-only service.
    ASSERT_EQ(olderLayoutCall(SfAccount, "1", {"Timbrar"}).status, 0);
    const auto stampOnly = olderLayoutCall(StampOnlyAccount, "2, 3", {"Timbrar"});
    ASSERT_EQ(stampOnly.status, 0) << stampOnly.out;
    ASSERT_EQ(sf_->stampRequests().size(), 1u);
    ASSERT_EQ(mySuite_->stampRequests().size(), 2u) << stampOnly.out;
    const std::string uuids[] = {uuidOf(1), uuidOf(2), uuidOf(3)};
    for (const auto& uuid : uuids) ASSERT_EQ(uuid.size(), 36u) << stampOnly.out;
    // The host of invoice 2 keeps no copy; invoice 3 has none anywhere.
    execute("UPDATE tvInvoicesCFD SET CFDFileXML=NULL WHERE InvoiceID IN (2, 3)");
    mySuite_->clearRequests();
    mySuite_->setStampAnswers({StampAnswer::Refusal});

    struct Case {
        const char* ids;
        std::vector<std::string> call;
        const char* number;
        bool comesBack;
    };
    const Case cases[] = {
        {"1", {"AbrirDocumento", "XML"}, "1", true},
        {"2", {"ExecuteFunction", "CreateCFDXML"}, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        const stdfs::path xml = documentFile(c.number, "XML");
        stdfs::remove(xml);
        const auto opened = olderLayoutCall(SfAccount, c.ids, c.call);
        EXPECT_EQ(opened.status, 0) << opened.out;
        EXPECT_TRUE(stdfs::is_regular_file(xml)) << opened.out;
        const std::string text = readText(xml);
        EXPECT_NE(text.find(uuidOf(std::stoi(c.ids))), std::string::npos) << "the stamped XML, not a new one";
    }
    // Invoice 3: MySuite does not know it either; the user is told, nothing is stamped.
    execute("UPDATE tvInvoicesCFD SET CFDIFolioFiscal='00000000-0000-4000-8000-000000000000' WHERE InvoiceID=3");
    stdfs::remove(documentFile("3", "XML"));
    const auto missing = olderLayoutCall(StampOnlyAccount, "3", {"ExecuteFunction", "CreateCFDXML"});
    EXPECT_NE(missing.out.find("no se vuelve a timbrar"), std::string::npos) << missing.out;

    EXPECT_TRUE(sf_->stampRequests().size() == 1u);
    EXPECT_TRUE(mySuite_->stampRequests().empty());
    EXPECT_EQ(uuidOf(1), uuids[0]);
    EXPECT_EQ(uuidOf(2), uuids[1]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=" + std::to_string(i)).textOr(""),
                  std::to_string(i));
}

// With the documents folder on a full file system (the file layer's test point, see
// platform/fs/space_fault.h) no request leaves, since its record cannot be written first, and no
// empty or cut file is left under any name. Once there is room, the documents are stamped; an
// XML file that is gone or empty then comes back from the stamp when it is opened, and nothing
// is stamped again.
TEST_F(StampingDriver, AFullDiskLeavesNoEmptyOrCutFileAndTheXmlComesBackFromTheStamp) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
    ::setenv("ADDIN_FS_SPACE_LEFT", "1000", 1);
    const auto full = olderLayoutCall(SfAccount, "1, 2, 3", {"Timbrar"});
    ::unsetenv("ADDIN_FS_SPACE_LEFT");
    EXPECT_EQ(full.status, 0) << full.out;
    EXPECT_TRUE(sf_->stampRequests().empty()) << full.out;
    EXPECT_NE(full.out.find("No se pudo registrar la solicitud de timbrado"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find("Documentos con Error: 3"), std::string::npos) << full.out;
    for (const auto& entry : stdfs::directory_iterator(documents_)) {
        EXPECT_GT(entry.file_size(), 0u) << entry.path();
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary left behind: " << entry.path();
    }

    const auto stamped = olderLayoutCall(SfAccount, "1, 2, 3", {"Timbrar"});
    EXPECT_NE(stamped.out.find("Documentos timbrados: 3"), std::string::npos) << stamped.out;
    ASSERT_EQ(sf_->stampRequests().size(), 3u) << stamped.out;
    stdfs::remove(documentFile("1", "XML"));
    // An in-place writer would have left this one empty.
    std::ofstream(documentFile("2", "XML")).flush();
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(uuidOf(id).size(), 36u);
        const auto opened = olderLayoutCall(SfAccount, std::to_string(id), {"AbrirDocumento", "XML"});
        EXPECT_EQ(opened.status, 0) << opened.out;
        EXPECT_EQ(opened.out.find("MSGBOX"), std::string::npos) << opened.out;
        const std::string text = readText(documentFile(std::to_string(id), "XML"));
        EXPECT_EQ(text, cell("SELECT CFDFileXML FROM tvInvoicesCFD WHERE InvoiceID=" + std::to_string(id)).textOr(""));
        EXPECT_NE(text.find("UUID=\"" + uuidOf(id) + "\""), std::string::npos) << text;
    }
    EXPECT_EQ(sf_->stampRequests().size(), 3u);
}

// Cancelling a document MySuite stamped loads the full service's account for it; the
// stamp-only document after it in the same run goes out with the stamp-only account.
TEST_F(StampingDriver, AMixedRunStampsWithTheRunsOwnAccount) {
    createDatabase("ZVK9", olderLayoutBase(StampOnlyAccount) +
                               mySuiteInvoiceToCancel() +
                               invoice(2, "NULL"));
    const auto run = olderLayoutCall(StampOnlyAccount, "1, 2", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    const auto requests = mySuite_->requests();
    ASSERT_EQ(requests.size(), 2u) << run.out;
    EXPECT_EQ(requests[0].operation, "CANCEL_XML");
    EXPECT_EQ(requests[0].account, std::string(FullServiceRequestor) + " AAA010101AAA");
    EXPECT_EQ(requests[1].operation, "TIMBRAR");
    EXPECT_EQ(requests[1].account, std::string(StampOnlyRequestor) + " " + StampOnlyRfc);
    EXPECT_EQ(cell("SELECT CFDStatusCancelledID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
    EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=2").toLong(), 3);
    EXPECT_EQ(cell("SELECT PAC FROM tvInvoicesCFD WHERE InvoiceID=2").toLong(), 3);
    EXPECT_TRUE(sf_->requests().empty()) << "nothing goes to Solución Factible";
}

// The newer layout keeps numbers as text too: after 9 and 10 comes 11.
TEST_F(StampingDriver, TheNextNumberInTheNewerLayoutIsTheLargestPlusOne) {
    const auto& credentials = crypto_test::credentials();
    createDatabase(
        "QN",
        "INSERT INTO engParameter (\"Key\", \"Value\") VALUES ('CFDDocumentsPath', " + quoted(documents_.string() + "/") +
            ");"
            "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CFDBusinessEntityID, CFDCertified, CFDKey, "
            "CFDPassword) VALUES (70, 'Empresa Demo SA de CV', 7, " + quoted(credentials.certificateDer.string()) + ", " +
            quoted(credentials.keyDer.string()) + ", " + quoted(scrambled(credentials.password)) + ");" + issuer("70") +
            "INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, Folio, DateDocument) VALUES "
            "(1, 21, 70, 'A', '9', '2026-12-01'), (2, 21, 70, 'A', '10', '2026-12-02'), (3, 21, 70, 'A', NULL, "
            "'2026-12-14 10:00:00');"
            "INSERT INTO docDocumentCFDData (DocumentID, TotalesMoneda, TotalesTipoDeCambioVenta, TotalesSubTotal, "
            "TotalesTotal, TotalesTotalEnLetra, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor, NombreReceptor, "
            "ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior, ReceptorDomicilioFiscalColonia, "
            "ReceptorDomicilioFiscalMunicipio, ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais, "
            "ReceptorDomicilioFiscalCodigoPostal, MetodoDePago) VALUES (3, 'MXN', 1, 100, 116, "
            "'(CIENTO DIECISEIS PESOS 00/100 M.N.)', 'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', 'Cliente Uno', "
            "'Calle 1', '7', 'Americana', 'Zapopan', 'Jalisco', 'Mexico', '45000', 'Transferencia');"
            "INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Description, UnitPrice, Amount, VATPerc) "
            "VALUES (3, 1, 1, 'PIEZA', 'Tornillo', 100, 100, 16);");
    const auto run = sellaro({"SoftwareZVK=QN", "SoftwareVersion=QN3.1.0", "DocumentTypeID=5", "CFDIBusinessEntityID=7",
                              "AllIDs=3"},
                             {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(sf_->stampRequests().size(), 1u) << run.out;
    EXPECT_EQ(cell("SELECT CFDStatusID FROM docDocument WHERE DocumentID=3").toLong(), 3) << run.out;
    EXPECT_EQ(cell("SELECT Folio FROM docDocument WHERE DocumentID=3").textOr(""), "11");
}

// A stamp in the newer layout, which has no printed form of its own, ends without a box about
// a PDF: its XML is in place and nothing else is asked of the clerk.
TEST_F(StampingDriver, ANewerLayoutStampEndsWithoutAnErrorBox) {
    for (const char* account : {StampOnlyAccount, SfAccount}) {
        SCOPED_TRACE(account);
        SetUp();
        createDatabase("QN", newerLayoutBase(account) +
                                 newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                                           newerLine(1, 1, "1", "100", "100")));
        const auto run = newerLayoutCall(account, "1");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Error al generar PDF"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("No se encontró"), std::string::npos) << run.out;
        const std::string folio = cell("SELECT Folio FROM docDocument WHERE DocumentID=1").textOr("");
        EXPECT_TRUE(stdfs::is_regular_file(newerFile(folio, "XML"))) << run.out;
    }
}

// The files of a document are named with the receiver's RFC its CFDI carries: the one the clerk
// corrected on the document, not the client's as first captured.
TEST_F(StampingDriver, TheFilesCarryTheReceiversRfcOfTheCfdi) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") +
                                   "UPDATE tvCFDDocumentData SET RFCReceptor='CCC-030303 CC3' WHERE DocumentID=1;");
        const auto run = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(documents_)) names.push_back(entry.path().filename().string());
        ASSERT_FALSE(names.empty()) << run.out;
        for (const std::string& name : names) {
            if (name.find("_CFDi-") == std::string::npos) continue;  // the sealed file before its number
            EXPECT_NE(name.find("_CCC030303CC3."), std::string::npos) << name;
        }
        const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr("");
        EXPECT_TRUE(stdfs::is_regular_file(documents_ / ("AAA010101AAA_FACTURA_CFDi-A" + number + "_CCC030303CC3.XML")))
            << run.out;
        const std::string xml = fs::readFile(documents_ / ("AAA010101AAA_FACTURA_CFDi-A" + number + "_CCC030303CC3.XML"));
        EXPECT_NE(xml.find("CCC030303CC3"), std::string::npos);
    }
}

}  // namespace
}  // namespace stampingdriver
