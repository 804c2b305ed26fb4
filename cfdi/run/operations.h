#pragma once
// Plugs the batch run's work into the document model (Save, SetDocumentStatus, SendByMail,
// ReportErrorByMail, GetNextFolio, CanCancel) and into the entry class (ProcessDocuments and
// the progress window). Called once when the component loads, after the entry-class folder's
// own services are in place.

namespace cfdi::run {

void provideOperations();

}  // namespace cfdi::run
