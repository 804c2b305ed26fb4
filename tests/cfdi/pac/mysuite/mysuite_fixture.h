#pragma once
// MySuite's web service stood in for by a TLS server on 127.0.0.1 that records each request
// and answers with what the test decides; the thread's account settings and host context set,
// the printed forms, the progress window and the model's plugged-in operations recorded.

#include <httplib.h>

#include <array>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/pac/mysuite/client.h"
#include "tests/cfdi/model/seal_fixture.h"
#include "tests/cfdi/pac/progress_recorder.h"
#include "tests/cfdi/pac/stamp_records.h"
#include "tests/fixtures/db_fixture.h"
#include "tools/standins/server/loopback_server.h"

namespace mysuitetest {

struct Received {
    std::string path, soapAction, contentType, contentLength, body;
    std::string requestor, transaction, country, entity, user, userName, data1, data2, data3;
};

// One answer of the service: the elements below RequestTransactionResult. Empty optionals are
// left out of the answer.
struct Reply {
    std::map<std::string, std::string> response;  // "Result", "Code", "Identifier/Batch", ...
    std::string data1 = {}, data2 = {}, data3 = {};
};
std::string answerText(const Reply& reply);
std::string faultText(const std::string& message);
std::string base64(const std::string& text);

class MySuiteStandIn {
public:
    using Answerer = std::function<std::pair<int, std::string>(const Received&)>;
    MySuiteStandIn();
    ~MySuiteStandIn();
    std::string address() const { return server_.address(); }  // scheme and host, no path
    void answerWith(Answerer answerer);
    // Answers in turn, the last one repeated.
    void answerInTurn(std::vector<std::string> bodies);
    std::vector<Received> received() const;

private:
    standins::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    Answerer answerer_;
};

class MySuiteTest : public modeltest::SealTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<cfdi::model::Document> sampleDocument();
    std::filesystem::path documentFile(const cfdi::model::Document& d, const std::string& extension) const;
    std::vector<std::string> titles() const;
    void forgetStampRecords() { pactest::forgetStampRecords(workFolder / "CFD"); }
    // A host database of the older layout holding the invoice's date, with the range offset of
    // the model's document ids: what a lookup by batch and serial compares with.
    void hostDocumentDated(std::int32_t hostId, const std::string& date, int documentIdRange);

    MySuiteStandIn production;
    MySuiteStandIn testService;
    cfdi::pac::mysuite::MySuiteFullService fullService;
    cfdi::pac::mysuite::MySuiteStampOnly stampOnly;
    bool canCancel = true;
    std::unique_ptr<db::fixtures::TestDatabase> database;
    pactest::ProgressRecorder progress;
    const std::vector<std::string>& captions = progress.captions;
    std::vector<std::string> printed;                 // PrintCFD actions
    std::vector<std::pair<std::string, std::string>> converted;  // HTML to PDF
    int saves = 0;
    int stores = 0;             // StoreStamp: the stamp stored first
    std::string storedXml;      // the stamped XML (Base64) the document held when stored
    std::string storeFailure;   // StoreStamp raises this when set
    int errorMails = 0;

private:
    int made_ = 0;
};

}  // namespace mysuitetest

namespace mysuitetest {

// Answers by transaction; a transaction without an answer gets a bare success.
using ByTransaction = std::map<std::string, std::vector<std::string>>;
void answerByTransaction(MySuiteStandIn& service, ByTransaction answers);

// A successful answer carrying the three files of stamped_files.h.
std::string filesAnswer(const std::map<std::string, std::string>& response = {{"Result", "true"}});
inline const std::string PdfBytes = "%PDF-1.4 impreso";

// A found-documents list: one doc per (batch, serial, uuid, issued).
std::string foundList(const std::vector<std::array<std::string, 4>>& docs);

}  // namespace mysuitetest
