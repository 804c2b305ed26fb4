#include "cfd/files/mysuite_request.h"

#include "cfd/files/folders.h"
#include "cfd/files/mysuite_envelope.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/mysuite_exchange.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

namespace {

std::string setting(const char* key) { return config::require(core::componentName(), key); }

// The identifier sent as Requestor and User; only the values the rule needs are read.
std::string requestorFor(const MySuiteAccount& account) {
    if (account.onTest) return setting("MySuite.TestRequestor");
    if (account.requestor.empty()) return setting("MySuite.Requestor");
    return account.requestor;
}

std::string companyRfc(db::Connection* conn) {
    std::string rfc = core::getParameter(conn, "CompanyVAT").textOr("");
    if (rfc.empty()) rfc = core::lookupField(conn, "CompanyVAT", "engProformatInfo", "CompanyInfo is not Null").textOr("");
    return rfc;
}

std::string endpointFor(const MySuiteAccount& account) {
    if (!account.isCFDI) return setting(account.onTest ? "MySuite.CFDTestEndpoint" : "MySuite.CFDEndpoint");
    if (!account.onTest) return setting("MySuite.CFDIEndpoint");
    // A CFDI account in test mode goes to the CFDI test service when the installation names one.
    auto testEndpoint = config::find(core::componentName(), "MySuite.CFDITestEndpoint");
    if (!testEndpoint || testEndpoint->empty())
        automation::raise(automation::errors::ObjectError,
                          "La cuenta de CFDI está en modo de prueba y no hay servicio de prueba de CFDI configurado");
    return *testEndpoint;
}

void fetch(db::Connection* conn, const MySuiteDocument& document, MySuiteAccount& account) {
    account.requestor = requestorFor(account);
    const std::string schemaNamespace = setting("MySuite.Namespace");
    GetDocumentRequest fields{account.requestor, companyRfc(conn), setting("MySuite.UserName"),
                              document.serial,   document.folio,   document.fileType};
    // The CFDI service was always sent the extra length header; it is kept for it.
    const GetDocumentAnswer answer(core::exchangeWithMySuite(
        {endpointFor(account), schemaNamespace, buildGetDocumentRequest(schemaNamespace, fields), account.isCFDI}));
    if (answer.failed()) {
        ui::inform(answer.failureMessage(), core::componentName());
        return;
    }
    // The file type becomes the extension: it may not lead the file anywhere else.
    if (!core::isSafeFileNamePart(document.fileType))
        automation::raise(automation::errors::InvalidCall, "Tipo de archivo no válido: " + document.fileType);
    const std::string folder = cfdDocumentsFolder(conn);
    ensureFolder(folder);
    const std::string name = core::getCFDFileName(conn, document.documentTypeId, document.documentId, document.fileType);
    writeWholeFile(folder + name, answer.file(document.fileType));
    openFile(folder, name);
}

}  // namespace

void getDocumentFromMySuite(db::Connection* conn, const MySuiteDocument& document, MySuiteAccount& account) {
    try {
        fetch(conn, document, account);
    } catch (const std::exception& failure) {
        ui::inform("No se obtuvo el archivo " + document.fileType + " del documento " + document.serial +
                       document.folio + ".\n" + clerkWords(failure),
                   core::componentName());
    }
}

}  // namespace cfd::files
