// A stamped document's files as the host opens them (stamping_driver_fixture.h) when the PAC's file
// service no longer serves them: the stamped CFDI comes from where the host keeps it, and a file
// that is not it is never deleted before its replacement is in place.

#include <cstdlib>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

class StampedFiles : public StampingDriver {
protected:
    // The one stamped XML of the documents folder.
    stdfs::path stampedXml() const {
        stdfs::path found;
        for (const auto& entry : stdfs::directory_iterator(documents_))
            if (entry.path().extension() == ".XML") found = entry.path();
        return found;
    }
    // An opener that writes down what it is given to open.
    stdfs::path recordingOpener() const {
        const stdfs::path opener = folder() / "recording-opener.sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (folder() / "opened.txt").string() << "'\n";
        stdfs::permissions(opener, stdfs::perms::owner_all);
        stdfs::remove(folder() / "opened.txt");
        return opener;
    }
};

// A stamped XML that is not the stamped CFDI (cut short), while the host keeps no copy and the
// PAC's file service refuses (MySuite no longer knows the UUID; Solución Factible has none):
// AbrirDocumento says why it cannot open it, and the file is still there, as it was.
TEST_F(StampedFiles, ABadStampedXmlIsKeptWhenNothingCanReplaceIt) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        ASSERT_NE(olderLayoutCall(pac.account, "1", {"Timbrar"}).out.find("Documentos timbrados: 1"), std::string::npos);
        const stdfs::path xml = stampedXml();
        ASSERT_FALSE(xml.empty());
        const std::string stamped = readText(xml);
        const std::string cut = stamped.substr(0, stamped.size() / 2);
        std::ofstream(xml, std::ios::binary | std::ios::trunc) << cut;
        execute("UPDATE tvInvoicesCFD SET CFDFileXML=NULL");
        pac.service->forgetDocuments();

        const auto opened = olderLayoutCall(pac.account, "1", {"AbrirDocumento", "XML"});
        EXPECT_EQ(opened.status, 0) << opened.out;
        EXPECT_NE(opened.out.find("MSGBOX Abrir Documento | information | No se pudo abrir el archivo '" + xml.string() +
                                  "': no contiene el CFDI timbrado del documento"),
                  std::string::npos)
            << opened.out;
        EXPECT_EQ(readText(xml), cut) << "kept in place";
        EXPECT_EQ(pac.service->stampRequests().size(), 1u) << "never stamped again";
    }
}

// MySuite's full service no longer serves the files of a document it stamped, and its XML is
// gone: AbrirDocumento XML writes the stamped CFDI the host stored beside the stamp and opens it.
TEST_F(StampedFiles, TheFullServicesStoredCfdiOpensWhenItsFileServiceRefuses) {
    createDatabase("ZVK9", olderLayoutBase(FullServiceAccount) + invoice(1, "NULL"));
    ASSERT_NE(olderLayoutCall(FullServiceAccount, "1", {"Timbrar"}).out.find("Documentos timbrados: 1"),
              std::string::npos);
    const stdfs::path xml = stampedXml();
    ASSERT_FALSE(xml.empty());
    stdfs::remove(xml);
    mySuite_->forgetDocuments();
    mySuite_->clearRequests();

    ::setenv("ADDIN_OPENER", recordingOpener().c_str(), 1);
    const auto opened = olderLayoutCall(FullServiceAccount, "1", {"AbrirDocumento", "XML"});
    ::setenv("ADDIN_OPENER", "true", 1);
    EXPECT_EQ(opened.status, 0) << opened.out;
    EXPECT_EQ(opened.out.find("MSGBOX"), std::string::npos) << opened.out;
    const std::string stored = cell("SELECT CFDFileXML FROM tvInvoicesCFD WHERE InvoiceID=1").textOr("");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(readText(xml), stored);
    EXPECT_NE(stored.find("UUID=\"" + uuidOf(1) + "\""), std::string::npos);
    EXPECT_EQ(readText(folder() / "opened.txt"), xml.string() + "\n");
    EXPECT_TRUE(mySuite_->requests().empty()) << "the host's copy came first";
}

// The newer layout keeps no copy of the stamped CFDI. The process ended after the stamp was
// stored and before its files (cfdi/pac/fault_point.h), and the PAC's file service no longer
// serves them: AbrirDocumento XML writes the stamped CFDI from the answer the request's record
// still holds and opens it, asking no PAC; the record goes once the XML is in place.
TEST_F(StampedFiles, TheNewerLayoutsXmlOpensFromTheRecordOfAStampStoredBeforeItsFiles) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("QN", newerLayoutBase(pac.account) +
                                 newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                                           newerLine(1, 1, "1", "100", "100")));
        ::setenv("ADDIN_FAULT_POINT", "stamp-stored", 1);
        const auto ended = newerLayoutCall(pac.account, "1");
        ::unsetenv("ADDIN_FAULT_POINT");
        EXPECT_NE(ended.status, 0) << ended.out;
        const std::string uuid = cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=1").textOr("");
        ASSERT_EQ(uuid.size(), 36u) << ended.out;
        ASSERT_TRUE(stampedXml().empty());
        pac.service->forgetDocuments();
        pac.service->clearRequests();

        ::setenv("ADDIN_OPENER", recordingOpener().c_str(), 1);
        const auto opened = newerLayoutCall(pac.account, "1", {"AbrirDocumento", "XML"});
        ::setenv("ADDIN_OPENER", "true", 1);
        EXPECT_EQ(opened.status, 0) << opened.out;
        EXPECT_EQ(opened.out.find("No se pudo abrir"), std::string::npos) << opened.out;
        const stdfs::path xml = stampedXml();
        ASSERT_FALSE(xml.empty()) << opened.out;
        EXPECT_NE(readText(xml).find("UUID=\"" + uuid + "\""), std::string::npos);
        EXPECT_EQ(readText(folder() / "opened.txt"), xml.string() + "\n");
        EXPECT_TRUE(pac.service->requests().empty()) << "no PAC asked";
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// A stamped XML removed by hand, of a document stamped through Solución Factible, which keeps
// no files to ask for, in the newer layout, which keeps no copy of it: the next Timbrar of the
// document cannot write it again and says so, naming the document, its UUID, the PAC and the
// file to put back; nothing is stamped again.
TEST_F(StampedFiles, AStampedXmlNothingCanWriteAgainIsTold) {
    createDatabase("QN", newerLayoutBase(SfAccount) +
                             newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                                       newerLine(1, 1, "1", "100", "100")));
    ASSERT_NE(newerLayoutCall(SfAccount, "1").out.find("Documentos timbrados: 1"), std::string::npos);
    const stdfs::path xml = stampedXml();
    ASSERT_FALSE(xml.empty());
    stdfs::remove(xml);
    const std::string uuid = cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=1").textOr("");

    const auto again = newerLayoutCall(SfAccount, "1");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("Documentos timbrados anteriormente: 1"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("MSGBOX Archivos del documento | information | El documento 1 está timbrado (UUID " + uuid +
                             "), pero su archivo XML no pudo completarse: no está en la carpeta de documentos"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("obtenga de Solución Factible el XML de ese UUID y guárdelo como '" + xml.string() + "'"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u) << "never stamped again";
}

}  // namespace
}  // namespace stampingdriver
