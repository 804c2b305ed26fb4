#pragma once
// The printed form of an issued CFD document: its report template filled by the report
// component, previewed, printed or mailed (CreateCFDHTML) or printed once the CFD server has
// issued it (PrintCFDHTML). Both copy the stamp values out of the stored XML first. Neither
// traps its failures.

#include <cstdint>
#include <string>

namespace core {
class ClsMain;
}

namespace cfd::files {

// The one selected document of the host's list, with the fixed template of its kind from the
// component's folder; what to do with it is asked in frmCFDInvoice.
void createCFDHTML(core::ClsMain& self);

// The document of that kind and ID once the CFD server has issued it, with the print template
// chosen from engProformatTemplates. When issuing failed, the document becomes the selection
// (AllIDs, and ModuleID its kind's module) and its error is shown. Of a document the host holds
// as issued, the template is chosen before the server is asked: without one nothing more is
// tried, and a server that cannot be reached is told with the printout from the host's data.
void printCFDHTML(core::ClsMain& self, std::int16_t documentTypeId, std::int32_t documentId);

}  // namespace cfd::files
