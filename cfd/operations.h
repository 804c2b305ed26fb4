#pragma once
// Plugs the CFD operations into Orrick's entry class: the members ProcessCFD (also reached
// through ExecuteFunction), SendCFD, RefreshCFDStatusFromServer,
// RefreshCFDStatusFromServerForDocument, ValidData and RemoveDocNegativeItems.
// Called once when the component loads.

namespace cfd {

void provideOperations();

}  // namespace cfd
