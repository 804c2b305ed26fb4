#pragma once
// The document-model fixture with the sample invoice and the throwaway seal credentials, the
// component's configuration pointing at the stand-in service, the document operations of other
// folders recorded, and answers of the service in its own shape.

#include <map>
#include <string>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/pac/sf/client.h"
#include "tests/cfdi/model/seal_fixture.h"
#include "tests/cfdi/pac/stamp_records.h"
#include "tests/cfdi/pac/sf/sf_standin.h"

namespace sf_test {

class SfTest : public modeltest::SealTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<cfdi::model::Document> sampleInvoice();
    // Points the service address of both modes at a port where nothing listens.
    void serviceUnreachable();
    std::vector<std::string> shownTitles() const;
    void forgetStampRecords() { pactest::forgetStampRecords(workFolder / "CFD"); }

    StandIn& service = StandIn::instance();
    cfdi::pac::sf::SolucionFactible sf;
    std::vector<std::string> calls;  // StoreStamp (which numbers the document "101" when asked to), Save, ReportErrorByMail, CanCancel, PrintCFD, ConvertHtmlToPdf
    bool mayCancel = true;
    std::string storeFailure;  // StoreStamp raises this when set
    int anotherDocumentsStamps = 0;  // so many StoreStamps first find the stamp held by another document
    std::string htmlFile, pdfFile;
    int documentCount = 0;
};

// The record prefix each service writes for its mode.
std::string stampPrefix(bool test);

struct StampResult {
    std::string status = "200";
    std::string mensaje;
    std::string fechaTimbrado = "2014-05-06T10:11:12";
    std::string uuid = "5A0C1E0E-3F42-4D7A-9C5B-0123456789AB";
    std::string cfdiTimbrado;  // Base64
    bool withQrCode = true;
};
// A timbrar answer; no result record when `result` is null.
std::string stampAnswer(bool test, const std::string& status, const std::string& mensaje, const StampResult* result);
std::string cancelAnswer(bool test, const std::string& status, const std::string& mensaje);
std::string manifestAnswer(bool test, const std::string& status, const std::string& mensaje, const std::string& content);
std::string registrationAnswer(bool test, const std::string& status, const std::string& mensaje);
std::string soapFault(const std::string& faultString);

// The text of the first element of that local name in a request.
std::string requestValue(const std::string& envelope, const std::string& localName);

}  // namespace sf_test
