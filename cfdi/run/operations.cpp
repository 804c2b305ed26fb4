#include "cfdi/run/operations.h"

#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "cfdi/run/numbering.h"
#include "cfdi/run/save.h"
#include "cfdi/run/status_report.h"

namespace cfdi::run {

namespace {
using automation::Args;
using automation::Variant;
}  // namespace

void provideOperations() {
    model::provideDocumentOperation("Save", [](model::Document& d, Args&) {
        saveDocument(d);
        return Variant();
    });
    model::provideDocumentOperation("SetDocumentStatus", [](model::Document& d, Args&) {
        setDocumentStatus(d);
        return Variant();
    });
    model::provideDocumentOperation("GetNextFolio", [](model::Document& d, Args&) { return Variant(getNextFolio(d)); });
    model::provideDocumentOperation("CanCancel", [](model::Document& d, Args&) { return Variant(canCancel(d)); });
}

}  // namespace cfdi::run
