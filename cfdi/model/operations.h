#pragma once
// The document model declares every member of its classes, but the work of some of them
// belongs to folders built on the model, which it cannot call: storing results, status
// reports, mail, numbering and the cancellation rule (members of clsDocument, the run's) and
// the loader (clsDocuments.Load). Those folders plug their work in here when the component
// loads (cfdi/run/operations.h, cfdi/loader/operations.h); a member whose work is not plugged in
// raises "La operación <name> no está disponible".
//
// One operation is no member: "StoreStamp", the run's storing of a stamp with the document's
// status and number in one transaction (its one argument: whether the store gives the document
// its next number), which the PAC clients' stamp rule (cfdi/pac, below the run) calls through
// this table. Nor is "SaveFailure", the run's storing of a failure over the row only as this desk
// found it (its arguments: whether the row was found, its stamp status and its cancellation
// status then).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"

namespace cfdi::model {

class Document;
class Documents;

// An operation of clsDocument: the document it runs on and the call's arguments, already
// converted to the member's declared types and written back to the caller afterwards.
using DocumentOperation = std::function<automation::Variant(Document& self, automation::Args& args)>;

// The members of clsDocument that take plugged-in work.
inline constexpr const char* PluggedDocumentMembers[] = {"Save",         "SetDocumentStatus", "SendByMail",
                                                         "ReportErrorByMail", "GetNextFolio", "CanCancel"};

// Plugs an operation into the member of that name (replacing an earlier one).
void provideDocumentOperation(std::string member, DocumentOperation operation);

// clsDocuments.Load: the collection, the document type, the selected ids, the data layout and
// whether missing account-service ids are asked for.
using LoadOperation = std::function<void(Documents& self, std::int16_t documentTypeId, const automation::Variant& ids,
                                         const automation::Variant& versionZvk, bool getDocumentId)>;
void provideLoad(LoadOperation operation);

// Takes every plugged-in operation out again (tests).
void clearModelOperations();

automation::Variant runDocumentOperation(std::string_view member, Document& self, automation::Args& args);
automation::Variant runDocumentOperation(std::string_view member, Document& self,
                                         std::vector<automation::Variant> args = {});
void runLoad(Documents& self, std::int16_t documentTypeId, const automation::Variant& ids,
             const automation::Variant& versionZvk, bool getDocumentId);

}  // namespace cfdi::model
