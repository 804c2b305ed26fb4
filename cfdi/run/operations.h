#pragma once
// Plugs the batch run's work into the document model (Save, StoreStamp, SetDocumentStatus,
// SendByMail, ReportErrorByMail, GetNextFolio, CanCancel, and the account service's identifier
// of a document that clsDocuments.Load asks for) and into the entry class (ProcessDocuments,
// OpenDocumentFile): both lie below this folder. Called once when the component loads
// (deliverables/sellaro/module.cpp).

namespace cfdi::run {

void provideOperations();

}  // namespace cfdi::run
