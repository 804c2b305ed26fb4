// Stamps kept in their records, as the host calls the component (stamping_driver_fixture.h): a
// record left by the previous version (its account field "<user> <requestor> <RFC>", no RFC or
// mode of its own) is settled and never shows its credential; a stamp that waited in its record
// while the clerk edited the sale is stored, told, and printed with the CFDI's own figures.

#include <chrono>
#include <future>
#include <set>
#include <sstream>
#include <utility>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A record's fields in order ("<name>=<length>", a line break, the value, a line break).
Fields recordFields(const stdfs::path& file) {
    const std::string text = readText(file);
    Fields fields;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        const std::size_t newline = text.find('\n', at);
        const std::string name = text.substr(at, equals - at);
        const std::size_t length = std::stoul(text.substr(equals + 1, newline - equals - 1));
        fields.emplace_back(name, text.substr(newline + 1, length));
        at = newline + 1 + length + 1;
    }
    return fields;
}

void writeRecord(const stdfs::path& file, const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields) text += name + "=" + std::to_string(value.size()) + "\n" + value + "\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::owner_write);
}

// The record as the previous version wrote it: the account's user, requestor and RFC in one
// field, and no field of RFC or mode.
void toPreviousVersion(const stdfs::path& file, const std::string& requestor) {
    Fields previous;
    for (auto [name, value] : recordFields(file)) {
        if (name == "RFC" || name == "Modo") continue;
        if (name == "Cuenta") value += " " + requestor + " AAA010101AAA";
        previous.emplace_back(name, value);
    }
    writeRecord(file, previous);
}

// The message boxes of a run that hold `text` (the stand-ins serve no QR, PDF or status report,
// whose boxes every stamp here shows besides).
std::vector<std::string> boxesWith(const std::string& out, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("MSGBOX ") && line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

class EarlierRecords : public StampingDriver {
protected:
    // The requestor the account's PAC account went under: the previous version wrote it into the
    // record.
    static std::string requestorOf(const std::string& account) {
        return account == StampOnlyAccount ? StampOnlyRequestor : FullServiceRequestor;
    }

    // Where a text may have landed after a run: a file of the documents folder, a text column of
    // the invoice's rows, a status report to the account service.
    void expectNowhere(const std::string& text, const std::string& out) const {
        EXPECT_EQ(out.find(text), std::string::npos) << out;
        for (const auto& entry : stdfs::recursive_directory_iterator(documents_))
            if (entry.is_regular_file())
                EXPECT_EQ(readText(entry.path()).find(text), std::string::npos) << entry.path();
        for (const char* column : {"CFDStatusError", "CFDStatusCancelledError"})
            EXPECT_EQ(cell(std::string("SELECT ") + column + " FROM tvInvoices WHERE InvoiceID=1").textOr("").find(text),
                      std::string::npos)
                << column;
        for (const auto& request : accounts_->requests())
            if (request.path.find("SetDocumentStatus") != std::string::npos)
                EXPECT_EQ((request.query + request.body).find(text), std::string::npos) << "in the status report";
    }

    // The host's print template of invoices, the one the fixtures hold.
    static std::string printTemplate() {
        return "INSERT INTO engProformatTemplates (TemplateName, FileName, DefaultTemplate, DocumentFormat, "
               "DocumentType) VALUES ('Factura', " + quoted(fixture("tests/fixtures/cfd_files/CFDFactura.htm")) +
               ", 1, 1, 3);";
    }
};

// A request the PAC committed, its answer lost, recorded by the previous version: the next Timbrar
// settles it with the PAC's first UUID (Solución Factible and the stamp-only service answer the
// text sent again with the stamp they gave; the full service is asked what it issued), and the
// requestor the record held is in no box, host column, status report or file afterwards.
TEST_F(EarlierRecords, ARecordOfThePreviousVersionIsSettledAndItsCredentialGoes) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        accounts_->clearRequests();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        const stdfs::path log = folder() / (std::string("previous-") + pac.account + ".log");
        stdfs::remove(log);
        pac.service->setLogFile(log.string());
        pac.service->setStampAnswers({StampAnswer::StampThenDrop, StampAnswer::Success});
        const auto dropped = olderLayoutCall(pac.account, "1", {"Timbrar"});
        ASSERT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << dropped.out;
        const std::string requestor = requestorOf(pac.account);
        toPreviousVersion(recordOf(pac.account, 1), requestor);
        accounts_->clearRequests();

        const auto settled = olderLayoutCall(pac.account, "1", {"Timbrar"});
        pac.service->setLogFile({});
        EXPECT_EQ(settled.status, 0) << settled.out;
        EXPECT_NE(settled.out.find("Documentos timbrados: 1"), std::string::npos) << settled.out;
        EXPECT_EQ(settled.out.find("Timbre pendiente"), std::string::npos) << settled.out;
        const auto uuids = stampedUuidsInLog(log);
        ASSERT_FALSE(uuids.empty());
        EXPECT_EQ(std::set<std::string>(uuids.begin(), uuids.end()).size(), 1u) << "one UUID for the sale";
        EXPECT_EQ(uuidOf(1), uuids[0]) << settled.out;
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
        expectNowhere(requestor, settled.out);
    }
}

// A record of the previous version under another account is kept and told, naming the account's
// user alone; rewritten with the PAC's answer (the store of the stamp refused by a busy database),
// it no longer holds the requestor.
TEST_F(EarlierRecords, APreviousVersionsCredentialIsNeverShownAndLeavesTheRewrittenRecord) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL"));
    sf_->setStampAnswers({StampAnswer::StampThenDrop, StampAnswer::Success});
    olderLayoutCall(SfAccount, "1", {"Timbrar"});
    const stdfs::path record = recordOf(SfAccount, 1);
    ASSERT_TRUE(stdfs::exists(record));
    Fields fields = recordFields(record);
    std::string user;
    for (auto& [name, value] : fields)
        if (name == "Cuenta") {
            user = value;
            value = "otra-cuenta";
        }
    writeRecord(record, fields);
    toPreviousVersion(record, FullServiceRequestor);

    accounts_->clearRequests();
    const auto other = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(other.out.find("MSGBOX Timbre pendiente"), std::string::npos) << other.out;
    // The failure, with the account the request went under, is reported to the account service.
    bool reported = false;
    for (const auto& request : accounts_->requests())
        if (request.path.find("SetDocumentStatus") != std::string::npos) {
            reported = true;
            EXPECT_NE((request.query + request.body).find("otra-cuenta"), std::string::npos);
            EXPECT_EQ((request.query + request.body).find(FullServiceRequestor), std::string::npos);
        }
    EXPECT_TRUE(reported);
    EXPECT_NE(other.out.find("'otra-cuenta'"), std::string::npos) << other.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u) << "nothing goes out under another account";
    EXPECT_EQ(other.out.find(FullServiceRequestor), std::string::npos) << other.out;
    EXPECT_EQ(cell("SELECT CFDStatusError FROM tvInvoices WHERE InvoiceID=1").textOr("").find(FullServiceRequestor),
              std::string::npos);

    // Back under its own user, the text goes again; the database is held past the run.
    fields = recordFields(record);
    for (auto& [name, value] : fields)
        if (name == "Cuenta") value = user + " " + FullServiceRequestor + " AAA010101AAA";
    writeRecord(record, fields);
    std::promise<void> runOver;
    holdTheDatabaseWhenAStampIsAsked(*sf_, runOver.get_future().share());
    const auto busy = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    runOver.set_value();
    holder_.join();
    sf_->onStampRequest({});
    EXPECT_NE(busy.out.find("MSGBOX Procesando CFDI | information | Proceso detenido. "), std::string::npos) << busy.out;
    EXPECT_NE(busy.out.find("(ID1): timbrado por el PAC (UUID "), std::string::npos) << busy.out;
    ASSERT_TRUE(stdfs::exists(record)) << busy.out;
    const std::string rewritten = readText(record);
    EXPECT_NE(rewritten.find("timbrarResponse"), std::string::npos) << "the answer is in the record";
    EXPECT_EQ(rewritten.find(FullServiceRequestor), std::string::npos) << rewritten;
    EXPECT_EQ(busy.out.find(FullServiceRequestor), std::string::npos) << busy.out;

    const auto stored = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(stored.out.find("Documentos timbrados: 1"), std::string::npos) << stored.out;
    EXPECT_EQ(uuidOf(1), sf_->stampRequests()[0].argument);
}

// A stamp the busy host database kept from being stored waits in its record; the clerk then
// edits the sale (its total goes from 116 to 3016). The next Timbrar stores that stamp (it is the
// PAC's for the document), tells the clerk the sale was changed after it was sent, and prints the
// document with its CFDI's figures, never the host's edited ones.
TEST_F(EarlierRecords, AWaitingStampOfAnEditedSaleIsStoredToldAndPrintedAsStamped) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        const bool fullService = std::string(pac.account) == FullServiceAccount;
        // The full service prints its own form unless the component's is asked for.
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + printTemplate() +
                                   (fullService ? "INSERT INTO engParameters (\"Key\", \"Value\") VALUES "
                                                  "('CFDHTMLCustomFormat', '1');"
                                                : ""));
        std::promise<void> runOver;
        holdTheDatabaseWhenAStampIsAsked(*pac.service, runOver.get_future().share());
        const auto busy = olderLayoutCall(pac.account, "1", {"Timbrar"});
        runOver.set_value();
        holder_.join();
        pac.service->onStampRequest({});
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << busy.out;
        ASSERT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << busy.out;
        const std::string uuid = pac.service->stampRequests()[0].argument;

        editTheSale(1);
        const auto stored = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_EQ(stored.status, 0) << stored.out;
        EXPECT_NE(stored.out.find("Documentos timbrados: 1"), std::string::npos) << stored.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 1u) << "no request for the waiting stamp";
        EXPECT_EQ(uuidOf(1), uuid);
        EXPECT_NE(stored.out.find("MSGBOX Documento modificado | information | El documento 1 se envió a timbrar a "),
                  std::string::npos)
            << stored.out;
        EXPECT_NE(stored.out.find("(UUID " + uuid + ")"), std::string::npos) << stored.out;
        EXPECT_EQ(boxesWith(stored.out, "Documento modificado").size(), 1u) << stored.out;
        EXPECT_TRUE(boxesWith(stored.out, "Guardando timbre").empty()) << stored.out;

        const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr("");
        const std::string xml = readText(documentFile(number, "XML"));
        EXPECT_NE(xml.find(uuid), std::string::npos);
        EXPECT_EQ(xml.find("3016"), std::string::npos) << "the CFDI is the sale as it was sent";
        const std::string form = readText(documentFile(number, "HTML"));
        EXPECT_NE(form.find(uuid), std::string::npos) << form;
        EXPECT_NE(form.find("Total: 116.00"), std::string::npos) << form;
        EXPECT_EQ(form.find("3,016.00"), std::string::npos) << form;
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// The same, with the sale as it was sent, on every PAC, whether the stamp waited because the host
// was held past the wait at the store or because the process ended between the PAC's answer and
// the store: stored without a word, and printed from the host's template as ever.
TEST_F(EarlierRecords, AWaitingStampOfAnUneditedSaleIsStoredWithoutAWord) {
    for (const Pac& pac : everyPac()) {
        for (const bool processEnded : {false, true}) {
            SCOPED_TRACE(std::string(pac.account) + (processEnded ? " process ended" : " host held"));
            SetUp();
            const bool fullService = std::string(pac.account) == FullServiceAccount;
            createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + printTemplate() +
                                       (fullService ? "INSERT INTO engParameters (\"Key\", \"Value\") VALUES "
                                                      "('CFDHTMLCustomFormat', '1');"
                                                    : ""));
            if (processEnded) {
                ::setenv("ADDIN_FAULT_POINT", "stamp-answered", 1);
                olderLayoutCall(pac.account, "1", {"Timbrar"});
                ::unsetenv("ADDIN_FAULT_POINT");
            } else {
                std::promise<void> runOver;
                holdTheDatabaseWhenAStampIsAsked(*pac.service, runOver.get_future().share());
                olderLayoutCall(pac.account, "1", {"Timbrar"});
                runOver.set_value();
                holder_.join();
                pac.service->onStampRequest({});
            }
            ASSERT_TRUE(stdfs::exists(recordOf(pac.account, 1)));
            ASSERT_EQ(pac.service->stampRequests().size(), 1u);

            const auto stored = olderLayoutCall(pac.account, "1", {"Timbrar"});
            EXPECT_NE(stored.out.find("Documentos timbrados: 1"), std::string::npos) << stored.out;
            EXPECT_EQ(pac.service->stampRequests().size(), 1u) << stored.out;
            EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
            EXPECT_TRUE(boxesWith(stored.out, "Documento modificado").empty()) << stored.out;
            EXPECT_EQ(stored.out.find("modificó"), std::string::npos) << stored.out;
            EXPECT_TRUE(boxesWith(stored.out, "Guardando timbre").empty()) << stored.out;
            const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr("");
            const std::string form = readText(documentFile(number, "HTML"));
            EXPECT_NE(form.find("<h1>Comprobante fiscal A" + number + "</h1>"), std::string::npos)
                << "the host's template: " << form;
            EXPECT_NE(form.find("116.00"), std::string::npos) << form;
        }
    }
}

// Two alike sales of the newer layout (the same customer and lines) stamped by two calls at once,
// in the same second as often as not, so that their CFDIs come out the same text: the PAC answers
// the second with the first's stamp, and that sale then sends a CFDI of its own. Each sale gets a
// stamp of its own, and neither call is refused.
TEST_F(EarlierRecords, AlikeSalesStampedByTwoCallsAtOnceEachGetTheirOwnStamp) {
    for (const Pac& pac : {everyPac()[0], everyPac()[1]}) {
        SCOPED_TRACE(pac.account);
        SetUp();
        std::string sales;
        for (int id : {1, 2})
            sales += newerSale(id, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                               newerLine(id, 1, "1", "100", "100"));
        createDatabase("QN", newerLayoutBase(pac.account) + sales);
        auto first = std::async(std::launch::async, [&] { return newerLayoutCall(pac.account, "1"); });
        auto second = std::async(std::launch::async, [&] { return newerLayoutCall(pac.account, "2"); });
        for (const auto& run : {first.get(), second.get()}) {
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("salieron iguales"), std::string::npos) << run.out;
            EXPECT_TRUE(boxesWith(run.out, "Guardando timbre").empty()) << run.out;
        }
        const auto uuid = [&](int id) {
            return cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=" + std::to_string(id)).textOr("");
        };
        EXPECT_EQ(uuid(1).size(), 36u);
        EXPECT_EQ(uuid(2).size(), 36u);
        EXPECT_NE(uuid(1), uuid(2));
    }
}

// A record that cannot be read names its file and what to do, once: the runs after that one, of
// other documents, do not tell it again. Its own document is never stamped while it is there.
TEST_F(EarlierRecords, AnUnreadableRecordIsToldOnceWithWhatToDo) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
    std::ofstream(recordOf(SfAccount, 1)) << "basura";
    const auto first = olderLayoutCall(SfAccount, "2", {"Timbrar"});
    EXPECT_NE(first.out.find("Documentos timbrados: 1"), std::string::npos) << first.out;
    const auto told = boxesWith(first.out, recordOf(SfAccount, 1).string());
    ASSERT_EQ(told.size(), 1u) << first.out;
    EXPECT_NE(told[0].find("no puede leerse"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("borre el archivo y vuelva a timbrar el documento"), std::string::npos) << told[0];

    const auto next = olderLayoutCall(SfAccount, "3", {"Timbrar"});
    EXPECT_NE(next.out.find("Documentos timbrados: 1"), std::string::npos) << next.out;
    EXPECT_TRUE(boxesWith(next.out, recordOf(SfAccount, 1).string()).empty()) << next.out;

    const auto own = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(own.out.find("Documentos con Error: 1"), std::string::npos) << own.out;
    EXPECT_EQ(boxesWith(own.out, recordOf(SfAccount, 1).string()).size(), 1u) << own.out;
    EXPECT_EQ(sf_->stampRequests().size(), 2u) << "nothing sent for the document of the record";
    EXPECT_EQ(uuidOf(1), "");

    // Settled with the PAC, the clerk removes the file as told: the document is stamped, and
    // nothing of the record is left behind.
    stdfs::remove(recordOf(SfAccount, 1));
    const auto settled = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(settled.out.find("Documentos timbrados: 1"), std::string::npos) << settled.out;
    for (const auto& entry : stdfs::directory_iterator(documents_))
        EXPECT_NE(entry.path().filename().string().rfind("SolicitudTimbre_", 0), 0u) << entry.path();
}

// A document that fails after its stamp (a series that makes a refused file name) is told once:
// its incomplete files are neither opened nor mailed by the run.
TEST_F(EarlierRecords, AFailureAfterTheStampIsToldOnce) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) +
                               invoice(21, "NULL", "UPDATE tvInvoices SET SeriesInvoiceNumber='A/../../evil' "
                                                   "WHERE InvoiceID=21;"));
    const auto run = olderLayoutCall(SfAccount, "21", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(uuidOf(21).size(), 36u) << run.out;
    const auto told = boxesWith(run.out, "quedó timbrado");
    ASSERT_EQ(told.size(), 1u) << run.out;
    EXPECT_NE(told[0].find("El documento quedó timbrado (UUID " + uuidOf(21) + ")"), std::string::npos) << told[0];
}

}  // namespace
}  // namespace stampingdriver
