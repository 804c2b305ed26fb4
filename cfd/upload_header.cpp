// The header columns of an issue upload, in the order the server row is written.
#include <string>

#include "cfd/call_memo.h"
#include "cfd/countries.h"
#include "cfd/document_tables.h"
#include "cfd/upload_document.h"
#include "cfd/values.h"
#include "cfd/version.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/to_number.h"
#include "platform/runtime/date.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr const char* RetailChainWithIds = "NWM9709244W4";  // its sender and receiver ids go along

bool isCreditOrChargeNote(std::int16_t type) {
    return type == core::DocumentType::CreditNote || type == core::DocumentType::ChargeNote;
}

// A note's own value, or that of the invoice it refers to when its own is 0.
double noteValueOrInvoices(UploadDocument& u, const char* column) {
    // A nonzero own value is kept, and so is any value of a document that is not a credit or
    // charge note. Only a note holding 0 looks the column up in tvInvoices by its InvoiceID.
    const double own = core::toNumber(u.document.value(column));
    if (own != 0 || !isCreditOrChargeNote(u.type)) return own;
    const std::string invoice = sqlNumber(core::toNumber(u.document.value("InvoiceID")));
    return core::toNumber(core::lookupField(&u.host, column, "tvInvoices", "InvoiceID=" + invoice));
}

// Writes the identity columns, the optional company GLN and collection email, and the sale number
// of an invoice's order. It also settles u.clientId, which writeClient and writeAddenda read, so
// it has to run before both.
void writeKeysAndKind(UploadDocument& u) {
    // The software version is sent only when the session has one, suffixed with this library's
    // major, minor and revision numbers.
    if (!u.session.softwareVersion.empty())
        u.set("SoftwareVersion", u.session.softwareVersion + "/DLL" + std::to_string(VersionMajor) + "." +
                                                 std::to_string(VersionMinor) + "." + std::to_string(VersionRevision));
    u.set("BusinessEntityID", u.businessEntityId);
    u.set("DocumentID", u.id);
    u.set("DocumentTypeID", u.type);
    u.set("FormOfPayment", "PAGO EN UNA SOLA EXHIBICION");
    // Both company parameters are read through remembered under setting keys. A blank value leaves
    // its column unset.
    const Variant gln = remembered("setting/CompanyGLN", [&] { return core::getParameter(&u.host, "CompanyGLN"); });
    if (!isBlank(gln)) u.set("GLNExpedicion", gln);
    const Variant email =
        remembered("setting/EmailCobranza", [&] { return core::getParameter(&u.host, "EmailCobranza"); });
    if (!isBlank(email)) u.set("EmailCobranza", email);
    if (u.type == core::DocumentType::Invoice) {
        const double order = core::toNumber(u.document.value("OrderID"));
        // An order id of 0 or less means no order, and a blank order number leaves SaleNumber
        // unset.
        if (order > 0) {
            const Variant number =
                core::lookupField(&u.host, "OrderNumber", "tvClientOrders", "OrderID=" + sqlNumber(order));
            if (!isBlank(number)) u.set("SaleNumber", number);
        }
    }
    u.set("DocumentType", serverDocumentKind(u.type));
    // Invoices and fee receipts must name their client; a note may take its invoice's.
    u.clientId = isCreditOrChargeNote(u.type) ? Variant(noteValueOrInvoices(u, "ClientID")).toLong()
                                              : u.document.value("ClientID").toLong();
}

// Removes dashes and blanks from the tax id, e.g. "ABC-010101 XYZ" becomes "ABC010101XYZ".
std::string withoutDashesAndBlanks(std::string text) {
    std::erase(text, '-');
    std::erase(text, ' ');
    return text;
}

void writeClient(UploadDocument& u) {
    auto client = u.host.openRecordset("SELECT * FROM tvClients WHERE ClientID=" + std::to_string(u.clientId));
    // A client id that finds no row leaves every client column unset, and the upload goes on.
    if (client->eof()) return;
    // The country is turned into an ISO2 code and its name is taken back from that code, so both
    // address blocks carry the same name.
    const std::string countryCode = getCountryISO2(u.host, client->value("InvAddCountry").textOr(""));
    const std::string countryName = getCountryName(u.host, countryCode);
    u.set("CountryCode1", countryCode);
    u.set("OfficialName1", client->value("Name"));
    u.set("OfficialNumber1", withoutDashesAndBlanks(client->value("VAT").toText()));
    // The server's municipality takes the client's second street line.
    static constexpr std::pair<const char*, const char*> address[] = {
        {"Street1", "InvAddStreet1"}, {"ZipCode1", "InvAddZipCode"}, {"Municipality1", "InvAddStreet2"},
        {"City1", "InvAddCity"},      {"State1", "InvAddState"},     {"ExtNumber1", "InvAddNoExt"},
        {"IntNumber1", "InvAddNoInt"},
    };
    for (const auto& [serverColumn, clientColumn] : address) u.set(serverColumn, client->value(clientColumn));
    u.set("CountryName1", countryName);
    u.set("GLNPrincipal", client->value("InvAddGLN"));
    static constexpr std::pair<const char*, const char*> delivery[] = {
        {"EntregaStreet", "DelAddStreet1"}, {"EntregaZipCode", "DelAddZipCode"},   {"EntregaMunicipality", "DelAddStreet2"},
        {"EntregaCity", "DelAddCity"},      {"EntregaState", "DelAddState"},       {"EntregaExtNumber", "DelAddNoExt"},
        {"EntregaIntNumber", "DelAddNoInt"},
    };
    for (const auto& [serverColumn, clientColumn] : delivery) u.set(serverColumn, client->value(clientColumn));
    // The delivery address takes the country of the invoice address.
    u.set("EntregaCountryName", countryName);
    u.set("GLNEntrega", client->value("DelAddGLN"));
    // Compared as stored: the ids belong to that chain's own client rows.
    if (client->value("VAT").textOr("") == RetailChainWithIds) {
        const std::string chain = std::string("VAT='") + RetailChainWithIds + "'";
        // Both ids are looked up among all client rows with that tax id that hold a non-null
        // value, not read from this client's row.
        u.set("SenderID", core::lookupField(&u.host, "SenderID", "tvClients", chain + " AND SenderID is not null"));
        u.set("ReceiverID",
                          core::lookupField(&u.host, "ReceiverID", "tvClients", chain + " AND ReceiverID is not null"));
    }
    client->close();
}

// The default is cash terms on the document date. Only an invoice whose due date is neither null
// nor 0 gets payment days, e.g. dated the 1st and due the 31st of the same month gives 30.
void writePaymentAndDates(UploadDocument& u) {
    const auto tables = documentTables(u.type);
    const Variant date = u.document.value(tables.dateColumn);
    Variant paymentDate = date;
    std::int32_t paymentDays = 0;
    Variant paymentTerm = "DE CONTADO";
    if (u.type == core::DocumentType::Invoice) {
        const Variant due = u.document.value("PaiementDueDate");
        if (!due.isNull() && !isNumber(due, 0)) {
            paymentDays = static_cast<std::int32_t>(runtime::dayDifference(date.toDate(), due.toDate()));
            paymentDate = due;
        }
        const Variant term = u.document.value("PaiementType");
        if (!term.isNull()) paymentTerm = term;
    }
    u.set("PaymentDays", paymentDays);
    u.set("PaymentDate", paymentDate);
    u.set("PaymentTermName", paymentTerm);
    u.set("DateDocument", date);
    // The branch id is settled here because writeBranch reads it. A note without a branch takes
    // its invoice's.
    u.branchId = noteValueOrInvoices(u, "BranchID");
}

std::string salesRepName(UploadDocument& u) {
    const double staff = core::toNumber(u.document.value("StaffID"));
    // A staff id of 0 or less, or a staff row with a blank name, gives the fixed text SIN
    // VENDEDOR.
    if (staff > 0) {
        const std::string name = core::lookupField(&u.host, "Name", "tvStaff", "StaffID=" + sqlNumber(staff)).textOr("");
        if (!name.empty()) return name;
    }
    return "SIN VENDEDOR";
}

}  // namespace

// The order of these calls matters: writeKeysAndKind sets clientId for writeClient and
// writeAddenda, and writePaymentAndDates sets branchId for writeBranch.
void writeIssueHeader(UploadDocument& u) {
    writeKeysAndKind(u);
    writeClient(u);
    writeAmounts(u);
    writePaymentAndDates(u);
    if (u.document.hasField("Comments")) u.set("Header", nullIfBlank(u.document.value("Comments")));
    u.set("CFDOnTest", static_cast<std::int16_t>(u.onTest ? 1 : 0));
    // Only a document whose CFDStatusID is 1 has -2 written to that column; any other status
    // leaves the column unset.
    if (isNumber(u.document.value("CFDStatusID"), 1)) u.set("CFDStatusID", std::int16_t{-2});
    u.set("SalesRepName", salesRepName(u));
    writeBranch(u);
    if (u.type == core::DocumentType::Invoice) writeAddenda(u);
}

}  // namespace cfd
