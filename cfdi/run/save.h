#pragma once
// clsDocument.Save: what the PAC answered for one document, written back into the host
// database (the document's own row, its stamp-data row, and in the newer layout its display
// number). The model is read, never changed.

#include "cfdi/model/document.h"

namespace cfdi::run {

// Traps every failure: the first one is shown under "Guardando documento" and ends the call,
// leaving what earlier steps wrote.
void saveDocument(const model::Document& document);

// The same writes as one transaction, for a stamp just received: all of them or none, and a
// failure raises to the caller (which keeps the PAC's answer) instead of being shown. A UUID the
// host holds for another document of the kind is not written: model::StampOfAnotherDocument.
void storeStamp(const model::Document& document);

}  // namespace cfdi::run
