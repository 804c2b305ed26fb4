#include "cfdi/run/operations.h"

#include <memory>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/operations.h"
#include "cfdi/run/document_file_open.h"
#include "cfdi/run/document_mail.h"
#include "cfdi/run/numbering.h"
#include "cfdi/run/process_documents.h"
#include "cfdi/run/save.h"
#include "cfdi/run/status_report.h"
#include "platform/automation/error.h"

namespace cfdi::run {

namespace {
using automation::Args;
using automation::Variant;

model::Documents& documentsArgument(Args& args) {
    auto documents = std::dynamic_pointer_cast<model::Documents>(args.at(0).toObject());
    if (!documents)
        throw automation::AutomationError(automation::errors::TypeMismatch, "Se esperaba una colección de documentos");
    return *documents;
}
}  // namespace

void provideOperations() {
    model::provideDocumentOperation("Save", [](model::Document& d, Args&) {
        saveDocument(d);
        return Variant();
    });
    model::provideDocumentOperation("SaveFailure", [](model::Document& d, Args& args) {
        return Variant(saveFailure(d, FoundRow{args.at(0).toBool(), static_cast<std::int16_t>(args.at(1).toLong()),
                                               static_cast<std::int16_t>(args.at(2).toLong())}));
    });
    model::provideDocumentOperation("StoreStamp", [](model::Document& d, Args& args) {
        storeStamp(d, args.valueOr(0, Variant(false)).toBool());
        return Variant();
    });
    model::provideDocumentOperation("SetDocumentStatus", [](model::Document& d, Args&) {
        setDocumentStatus(d);
        return Variant();
    });
    model::provideDocumentOperation("SendByMail", [](model::Document& d, Args& args) {
        return Variant(sendByMail(d, args.valueOr(0, Variant(false)).toBool()));
    });
    model::provideDocumentOperation("ReportErrorByMail", [](model::Document& d, Args&) {
        reportErrorByMail(d);
        return Variant();
    });
    model::provideDocumentOperation("GetNextFolio", [](model::Document& d, Args&) { return Variant(getNextFolio(d)); });
    model::provideDocumentOperation("CanCancel", [](model::Document& d, Args&) { return Variant(canCancel(d)); });
    model::hostServices().getDocumentCfdId = getDocumentCFDID;

    provideOperation(hooks::ProcessDocuments,
                     [](Args& args) { return Variant(processDocuments(documentsArgument(args))); });
    provideOperation(hooks::OpenDocumentFile, [](Args& args) {
        auto document = std::dynamic_pointer_cast<model::Document>(args.at(1).toObject());
        if (!document) throw automation::AutomationError(automation::errors::TypeMismatch, "Se esperaba un documento");
        openDocumentFile(args.text(0), *document);
        return Variant();
    });
}

}  // namespace cfdi::run
