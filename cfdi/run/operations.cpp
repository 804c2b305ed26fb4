#include "cfdi/run/operations.h"

#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "cfdi/run/save.h"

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
}

}  // namespace cfdi::run
