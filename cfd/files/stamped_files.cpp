#include "cfd/files/stamped_files.h"

#include <memory>
#include <vector>

#include "cfd/files/folders.h"
#include "cfd/files/messages.h"
#include "cfd/files/module_document.h"
#include "cfd/files/mysuite_request.h"
#include "cfd/files/server_files.h"
#include "cfd/files/waiting_window.h"
#include "cfd/server_connection.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/documents.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfd::files {

using automation::Variant;

namespace {

constexpr double Done = 3;

// The selection query of a module's table; raises for a table that has none.
std::string selectionQuery(const std::string& table, const std::string& ids) {
    std::string select;
    if (table == "tvInvoices")
        select = "SELECT InvoiceID as DocumentID, SeriesInvoiceNumber as Serial, InvoiceNumber as Folio, CFDStatusID "
                 "FROM tvInvoices WHERE InvoiceID in(";
    else if (table == "tvCreditNotes")
        select = "SELECT CreditNoteID as DocumentID, Null as Serial, CreditNoteNo as Folio, CFDStatusID FROM "
                 "tvCreditNotes WHERE CreditNoteID in(";
    else if (table == "tvHonoraryNotes")
        select = "SELECT HonoraryNoteID as DocumentID, Null as Serial, HonoraryNoteNumber as Folio, CFDStatusID FROM "
                 "tvHonoraryNotes WHERE HonoraryNoteID in(";
    else
        automation::raise(automation::errors::ObjectError,
                          "La lista actual no contiene documentos electrónicos (tabla \"" + table + "\")");
    return select + ids + ")";
}

// The account the company has on the CFD server; nullopt when the server does not know it.
std::optional<MySuiteAccount> serverAccount(db::Connection* conn, std::int32_t businessEntityId) {
    std::optional<MySuiteAccount> account;
    withCFDServerConnection(conn, [&](db::Connection& server) {
        auto row = server.openRecordset("SELECT CFDRequestor, CFDOnTest, CFDI FROM orgBusinessEntity WHERE BusinessEntityID=" +
                                        std::to_string(businessEntityId));
        if (!row->eof()) {
            account = MySuiteAccount{};
            account->isCFDI = core::toNumber(row->value("CFDI")) != 0;
            account->requestor = row->value("CFDRequestor").textOr("");
            // A Null test flag cannot be read as a Boolean: the operation ends in its error box.
            account->onTest = row->value("CFDOnTest").toBool();
        }
        row->close();
    });
    return account;
}

void fetchSelected(db::Connection* conn, std::int32_t moduleId, const std::string& allIds, const std::string& fileType) {
    openCFDServerConnectionWhenNeeded(conn);
    const std::int32_t entity = businessEntityId(conn);
    if (entity == 0) {
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }
    auto account = serverAccount(conn, entity);
    if (!account) {
        // The setting names a company the CFD server does not have: as good as not registered.
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }

    // The selection is checked before it enters the statement.
    if (!core::parseSelection(allIds)) {
        core::reportInvalidSelection(allIds, "Generación de archivo " + fileType);
        return;
    }
    const ModuleTable module = moduleTable(conn, moduleId);
    const std::string query = selectionQuery(module.table, allIds);
    const std::int16_t documentType = core::getDocumentTypeByModule(conn, moduleId).value_or(0);

    auto rows = core::requireConnection(conn).openRecordset(query);
    for (; !rows->eof(); rows->moveNext()) {
        const Variant documentId = rows->value("DocumentID");
        if (core::toNumber(rows->value("CFDStatusID")) == Done) {
            MySuiteDocument document{fileType, documentType, documentId.toLong(), rows->value("Serial").textOr(""),
                                     rows->value("Folio").textOr("")};
            getDocumentFromMySuite(conn, document, *account);
        } else {
            ui::inform("El document ID" + documentId.textOr("") +
                           " no ha sido procesado con éxito y por consecuencia no se puede generar el archivo solicitado.",
                       core::componentName());
        }
    }
    rows->close();
}

bool refuseSelection(const std::string& allIds, const char* title) {
    if (allIds.empty()) {
        ui::inform(SelectOneText, title);
        return true;
    }
    if (allIds.find(',') != std::string::npos) {
        ui::inform(OnlyOneText, title);
        return true;
    }
    return false;
}

void writeServerXml(db::Connection* conn, std::int32_t moduleId, const std::string& allIds) {
    if (refuseSelection(allIds, "CFD")) return;
    const auto selected = singleSelection(allIds, "CFD");
    if (!selected) return;
    const std::int32_t id = *selected;
    const std::int32_t entity = businessEntityId(conn);
    if (entity == 0) {
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }
    const ModuleTable module = moduleTable(conn, moduleId);
    if (documentStatus(conn, module, id) != Done) {
        ui::inform(MustBeValidPdfText, XmlTitle);
        return;
    }
    const std::int16_t documentType = documentTypeOfTable(conn, module.table, id).value_or(0);
    const auto file = readServerFile(conn, "CFDFileXML", documentType, entity, id);
    if (!file) {
        ui::inform(NoInformationText, XmlTitle);
        return;
    }
    // Always the component's own subfolder, whatever CFDDocumentsPath says.
    const std::string folder = cfdSubfolder();
    ensureFolder(folder);
    const std::string name = core::getCFDFileName(conn, documentType, id, "xml");
    if (file->withoutFolio()) {
        ui::inform(NoInformationText, XmlTitle);
    } else if (file->contentMissing()) {
        ui::inform("El archivo XML no existe en el servidor", XmlTitle);
    } else {
        writeWholeFile(folder + name, file->content.toBytes());
        openFile(folder, name);
    }
}

// Keeps the busy pointer up while the waiting window is shown, however it ends.
struct BusyPointer {
    BusyPointer() { ui::setBusyPointer(true); }
    ~BusyPointer() { ui::setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

void createDocumentBasedOnSelectedID(db::Connection* conn, std::int32_t moduleId, const std::string& allIds,
                                     const std::string& fileType) {
    try {
        fetchSelected(conn, moduleId, allIds, fileType);
    } catch (const std::exception& failure) {
        ui::inform(clerkWords(failure), "Generación de archivo " + fileType);
    }
}

void createCFDPDFold(db::Connection* conn, std::int32_t moduleId, const std::string& allIds) {
    if (refuseSelection(allIds, PdfTitle)) return;
    if (businessEntityId(conn) == 0) {
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }
    const auto selected = singleSelection(allIds, PdfTitle);
    if (!selected) return;
    const std::int32_t id = *selected;
    const ModuleTable module = moduleTable(conn, moduleId);
    if (documentStatus(conn, module, id) != Done) {
        ui::inform(MustBeValidPdfText, PdfTitle);
        return;
    }
    std::int16_t documentType = documentTypeOfTable(conn, module.table, id).value_or(0);
    openCFDPDF(conn, moduleId, documentType, id);
}

void createCFDXML(db::Connection* conn, std::int32_t moduleId, const std::string& allIds) {
    try {
        writeServerXml(conn, moduleId, allIds);
    } catch (const std::exception& failure) {
        ui::inform(clerkWords(failure), XmlTitle);
    }
}

void openCFDPDF(db::Connection* conn, std::int32_t moduleId, std::int16_t& documentTypeId, std::int32_t id) {
    const std::int32_t entity = businessEntityId(conn);
    if (entity == 0) {
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }
    const ModuleTable module = moduleTable(conn, moduleId);
    if (documentStatus(conn, module, id) != Done) {
        ui::inform(MustBeValidPdfText, PdfTitle);
        return;
    }
    if (auto type = documentTypeOfTable(conn, module.table, id)) documentTypeId = *type;

    const std::string folder = cfdDocumentsFolder(conn);
    const std::string name = core::getCFDFileName(conn, documentTypeId, id, "PDF");
    if (fileExists(folder + name)) {
        openFile(folder, name);
        return;
    }
    const auto file = readServerFile(conn, "CFDFilePDF", documentTypeId, entity, id);
    if (!file) {
        ui::inform(NoInformationText, PdfTitle);
        return;
    }
    ensureFolder(folder);
    // An empty file is no more a PDF than a missing one.
    if (file->withoutFolio() || file->contentMissing()) {
        ui::inform(NoInformationText, PdfTitle);
        return;
    }
    writeWholeFile(folder + name, file->content.toBytes());
    openFile(folder, name);
}

void openCFD(db::Connection* conn, std::int16_t documentTypeId, std::int32_t documentId) {
    const std::string subfolder = cfdSubfolder();
    ensureFolder(subfolder);
    // The documents folder first, where the PDF fetched from the server or the PAC is written;
    // then the CFD subfolder, where printouts are. In each, the HTML file wins over the PDF. A
    // printout there carries the document's stamp data: one is kept only once they are all in,
    // and the stamp import removes one made before they came.
    std::vector<std::string> folders{cfdDocumentsFolder(conn)};
    if (folders.front() != subfolder) folders.push_back(subfolder);
    for (const auto& folder : folders) {
        for (const char* extension : {"htm", "PDF"}) {
            const std::string name = core::getCFDFileName(conn, documentTypeId, documentId, extension);
            if (fileExists(folder + name)) {
                openFile(folder, name);
                return;
            }
        }
    }
    BusyPointer busy;
    auto window = ui::defaultInstance<FrmeInvoiceRequest>();
    window->DocumentTypeID = documentTypeId;
    window->DocumentID = documentId;
    window->show(ui::Modality::Modal);
}

}  // namespace cfd::files
