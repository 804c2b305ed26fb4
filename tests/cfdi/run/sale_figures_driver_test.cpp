// A sale's CFDI as the host calls for it, through the host driver on databases of both layouts
// against the PAC stand-ins over HTTPS: what is sent says what the host booked (its total to
// the cent, its taxes federal and local, its customs dates) in the tax authority's schema, with
// a seal that verifies over the authority's original string; what cannot be sent so is refused
// before any request, saying why.

#include <fstream>
#include <iterator>

#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/support/sat_reference.h"

namespace stampingdriver {
namespace {

std::string readText(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaleFiguresDriver : public StampingDriver {
protected:
    // An invoice of the older layout, to be numbered, with the host's own figures and `lines`.
    static std::string sale(int id, const std::string& currency, const std::string& rate, const std::string& subTotal,
                            const std::string& total, const std::string& lines) {
        return invoiceHeader(id, "NULL", currency, rate, subTotal, total, "(IMPORTE CON LETRA)") + lines;
    }
    // The stamped CFDI of an invoice as written into the documents folder: what the PAC received,
    // its stamp added in the complement.
    std::string stampedCfdi(int invoice) const {
        const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=" +
                                        std::to_string(invoice)).textOr("");
        for (const char* issuer : {"AAA010101AAA", StampOnlyRfc}) {
            const stdfs::path file = documentFile(number, "XML", issuer);
            if (stdfs::is_regular_file(file)) return readText(file);
        }
        ADD_FAILURE() << "no stamped XML for invoice " << invoice;
        return {};
    }

    static void expectTotal(const std::string& cfdi, const std::string& total) {
        EXPECT_NE(cfdi.find(" total=\"" + total + "\""), std::string::npos) << cfdi;
    }

    static std::size_t requestsOf(const PacService& pac) { return pac.requests().size(); }
};

// Per-line VAT that rounds otherwise than the sum's, a rebate, customs data dated by a DATETIME
// column, a sale in dollars: each goes to both PACs that take a sealed CFDI as the host booked
// it, valid against the authority's schema, with a seal good over its original string.
TEST_F(SaleFiguresDriver, SalesOfTheOlderLayoutGoAsTheHostBookedThem) {
    struct Sale {
        int id;
        std::string sql;
        const char* total;
    };
    const Sale sales[] = {
        {1, sale(1, "MXN", "1", "30.09", "34.89", invoiceLine(1, 1, "1", "10.03", "10.03") + invoiceLine(1, 2, "1", "10.03", "10.03") +
                                                     invoiceLine(1, 3, "1", "10.03", "10.03")),
         "34.89"},
        {2, sale(2, "MXN", "1", "600", "696", invoiceLine(2, 1, "1", "800", "800") + invoiceLine(2, 2, "1", "-200", "-200")), "696"},
        {3, sale(3, "MXN", "1", "100", "116", invoiceLine(3, 1, "1", "100", "100")) +
                "UPDATE tvInvoicesItems SET NumeroDePedimento='16 47 3807 6000123', FechaDePedimento='2026-11-02 "
                "00:00:00', NombreDeAduana='Manzanillo' WHERE InvoiceID=3;",
         "116"},
        {4, sale(4, "USD", "17.25", "250.5", "290.58", invoiceLine(4, 1, "3", "83.5", "250.5")), "290.58"},
    };
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        SCOPED_TRACE(account);
        SetUp();
        std::string seed = olderLayoutBase(account);
        for (const Sale& s : sales) seed += s.sql;
        createDatabase("ZVK9", seed);
        const auto run = olderLayoutCall(account, "1, 2, 3, 4", {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 4"), std::string::npos) << run.out;
        for (const Sale& s : sales) {
            SCOPED_TRACE(s.id);
            const std::string cfdi = stampedCfdi(s.id);
            sat_reference::expectAcceptedByPac(cfdi, true);
            expectTotal(cfdi, s.total);
        }
        EXPECT_NE(stampedCfdi(1).find("tasa=\"16.00\" importe=\"4.8\""), std::string::npos) << "the host's VAT";
        EXPECT_NE(stampedCfdi(2).find("subTotal=\"800\" descuento=\"200\""), std::string::npos) << "the rebate";
        EXPECT_NE(stampedCfdi(3).find("<cfdi:InformacionAduanera numero=\"16 47 3807 6000123\" fecha=\"2026-11-02\""),
                  std::string::npos);
        EXPECT_NE(stampedCfdi(4).find("TipoCambio=\"17.25\" Moneda=\"USD\""), std::string::npos);
    }
}

// The newer layout: a sale of 500 with 16 % VAT and 2 % of local tax, booked at 590, its line
// under customs data dated by a DATETIME column. The CFDI carries the local tax in its
// complement, its total is the host's and its seal covers the complement.
TEST_F(SaleFiguresDriver, ASaleWithLocalTaxesOfTheNewerLayoutGoesWithItsComplement) {
    const auto& credentials = crypto_test::credentials();
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        SCOPED_TRACE(account);
        SetUp();
        createDatabase(
            "QN",
            "INSERT INTO engParameter (\"Key\", \"Value\") VALUES ('CFDDocumentsPath', " + quoted(documents_.string()) +
                ");"
                "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CFDBusinessEntityID, CFDCertified, "
                "CFDKey, CFDPassword) VALUES (70, 'Empresa Demo SA de CV', " + std::string(account) + ", " +
                quoted(credentials.certificateDer.string()) + ", " + quoted(credentials.keyDer.string()) + ", " +
                quoted(scrambled(credentials.password)) + ");" + issuer("70") +
                "INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, DateDocument) VALUES "
                "(5, 21, 70, 'A', '2026-12-14 10:00:00');"
                "INSERT INTO docDocumentCFDData (DocumentID, TotalesMoneda, TotalesTipoDeCambioVenta, TotalesSubTotal, "
                "TotalesTotal, TotalesTotalEnLetra, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor, NombreReceptor, "
                "ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior, ReceptorDomicilioFiscalColonia, "
                "ReceptorDomicilioFiscalMunicipio, ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais, "
                "ReceptorDomicilioFiscalCodigoPostal, MetodoDePago) VALUES (5, 'MXN', 1, 500, 590, "
                "'(QUINIENTOS NOVENTA PESOS 00/100 M.N.)', 'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', "
                "'Cliente Uno', 'Calle 1', '7', 'Americana', 'Zapopan', 'Jalisco', 'Mexico', '45000', 'Transferencia');"
                "INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Description, UnitPrice, Amount, "
                "VATPerc, LocalTransferredPerc, CustomsNumber, CustomsDate, CustomsOffice) VALUES (5, 1, 1, 'NOCHE', "
                "'Hospedaje', 500, 500, 16, 2, '16 47 3807 6000123', '2026-11-02 00:00:00', 'Manzanillo');");
        const auto run = sellaro({"SoftwareZVK=QN", "SoftwareVersion=QN3.1.0", "DocumentTypeID=5",
                                  "CFDIBusinessEntityID=" + std::string(account), "AllIDs=5"},
                                 {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        const std::string folio = cell("SELECT Folio FROM docDocument WHERE DocumentID=5").textOr("");
        // The newer layout's names carry no receiver; the files are inside the folder named
        // without its final separator.
        std::string cfdi;
        for (const auto& entry : stdfs::directory_iterator(documents_))
            if (entry.path().extension() == ".XML") cfdi = readText(entry.path());
        ASSERT_FALSE(cfdi.empty()) << "no stamped XML in " << documents_ << ": " << run.out;
        sat_reference::expectAcceptedByPac(cfdi, true);
        expectTotal(cfdi, "590");
        EXPECT_NE(cfdi.find("<implocal:TrasladosLocales ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"2\" "
                            "Importe=\"10\"/>"),
                  std::string::npos)
            << cfdi;
        EXPECT_NE(cfdi.find("fecha=\"2026-11-02\""), std::string::npos);
        EXPECT_EQ(cfdi.find("<tfd:TimbreFiscalDigital"), cfdi.rfind("<tfd:TimbreFiscalDigital")) << "one stamp";
    }
}

// What cannot be sent as it stands is refused before any request, in Spanish, naming why: a
// sale whose own figures do not add up (both amounts), a key of another certificate, a text
// with a NUL in it (the field), a template without the seal's attribute (by name).
TEST_F(SaleFiguresDriver, WhatCannotBeSentAsItStandsIsRefusedBeforeAnyRequest) {
    const stdfs::path data = folder() / "sellaro-data";
    stdfs::create_directories(data);
    for (const char* file : {"XMLSAT.Standard.xml", "cadenaoriginal_3_2.xslt"})
        stdfs::copy_file(fixture(std::string("tests/fixtures/cfdi/") + file), data / file,
                         stdfs::copy_options::overwrite_existing);
    std::string unsealed = readText(data / "XMLSAT.Standard.xml");
    unsealed.erase(unsealed.find(" sello=\"\""), 9);
    std::ofstream(data / "SinSello.xml") << unsealed;

    struct Case {
        const char* why;
        std::string sql;
        std::string message;
    };
    const Case cases[] = {
        {"figures that do not add up", sale(1, "MXN", "1", "100", "120", invoiceLine(1, 1, "1", "100", "100")),
         "Los importes del documento no cuadran: su total es 120.00, pero su subtotal 100.00 más impuestos "
         "trasladados (16.00) menos impuestos retenidos (0.00) da 116.00"},
        {"a key of another certificate",
         invoice(1, "NULL") + "UPDATE engParameters SET \"Value\"=" +
             quoted(crypto_test::credentials().otherKeyDer.string()) + " WHERE \"Key\"='CFDArchivoKEY';",
         "La llave privada '" + crypto_test::credentials().otherKeyDer.string() +
             "' no corresponde al certificado de sello digital"},
        {"a wrong password",
         invoice(1, "NULL") + "UPDATE engParameters SET \"Value\"=" + quoted(scrambled("otra")) +
             " WHERE \"Key\"='CFDCertificatePassword';",
         "No se pudo abrir la llave privada: la contraseña es incorrecta"},
        {"a NUL in a line's description",
         sale(1, "MXN", "1", "100", "116", invoiceLine(1, 1, "1", "100", "100", "'Tor' || char(0) || 'nillo de acero'")),
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (0x00)"},
        {"a template that writes no seal",
         invoice(1, "NULL") + "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('XMLMySuite', 'SinSello.xml');",
         "La plantilla XML no escribe en cfdi:Comprobante el atributo sello que el sello requiere"},
    };
    ::setenv("SELLARO_DATA_DIR", data.c_str(), 1);
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(account) + ": " + c.why);
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(account) + c.sql);
            const auto run = olderLayoutCall(account, "1", {"Timbrar"});
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("Documentos con Error: 1"), std::string::npos) << run.out;
            EXPECT_EQ(requestsOf(*sf_) + requestsOf(*mySuite_), 0u) << "nothing reaches a PAC";
            EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), -1);
            EXPECT_NE(cell("SELECT CFDStatusError FROM tvInvoices WHERE InvoiceID=1").textOr("").find(c.message),
                      std::string::npos);
        }
    }
    ::unsetenv("SELLARO_DATA_DIR");
}

// The CFD road's printed form of a document the CFDI component stamped reads its values and
// leaves every stamp column of it as the CFDI component wrote it, byte for byte.
TEST_F(SaleFiguresDriver, ThePrintedFormOfTheCfdRoadLeavesACfdisStampAlone) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") +
                               "INSERT INTO engModules (ModuleID, ModuleName) VALUES (6, 'Facturas');");
    ASSERT_NE(olderLayoutCall(SfAccount, "1", {"Timbrar"}).out.find("Documentos timbrados: 1"), std::string::npos);
    const std::string columns = "hex(CFDSello) || '|' || hex(CFDCadenaOriginal) || '|' || hex(CFDCertificado) || '|' || "
                                "ifnull(hex(CFDAprobacion), 'NULL')";
    const std::string stamp = cell("SELECT " + columns + " FROM tvInvoicesCFD WHERE InvoiceID=1").textOr("");
    ASSERT_FALSE(stamp.empty());

    const stdfs::path orrick = folder() / "orrick";
    stdfs::create_directories(orrick);
    stdfs::copy_file(fixture("tests/fixtures/cfd_files/CFDFactura.htm"), orrick / "CFDFactura.htm",
                     stdfs::copy_options::overwrite_existing);
    ::setenv("ORRICK_DATA_DIR", orrick.c_str(), 1);
    const auto printed = driver_support::run({"--db", database_, "--set", "ModuleID=6", "--set", "AllIDs=1", "--press",
                                              "frmCFDInvoice.cmdPreview", "Orrick.clsMain", "CreateCFDHTML"});
    ::unsetenv("ORRICK_DATA_DIR");
    EXPECT_EQ(printed.status, 0) << printed.out;
    EXPECT_EQ(printed.out.find("MSGBOX"), std::string::npos) << printed.out;
    EXPECT_EQ(cell("SELECT " + columns + " FROM tvInvoicesCFD WHERE InvoiceID=1").textOr(""), stamp);
}

// A documents folder written without its final separator is still the folder the files go into.
TEST_F(SaleFiguresDriver, TheDocumentsFolderWithoutItsFinalSeparatorHoldsTheFiles) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") +
                               "UPDATE engParameters SET \"Value\"=" + quoted(documents_.string()) +
                               " WHERE \"Key\"='CFDDocumentsPath';");
    const auto run = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
    EXPECT_TRUE(stdfs::is_regular_file(documentFile("1", "XML"))) << run.out;
    for (const auto& entry : stdfs::directory_iterator(documents_.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(documents_.filename().string() + "AAA", 0), 0u)
            << "a file beside the folder: " << entry.path();
}

}  // namespace
}  // namespace stampingdriver
