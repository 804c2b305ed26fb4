#pragma once
// The entry class lives in this folder, below the folders that do its work: the batch run and
// the document files (cfdi/run) and the Solución Factible manifest (cfdi/pac/sf) build on this
// folder's thread state, settings and account settings. So the entry class reaches that work
// through this table, by name, filled when the component loads
// (deliverables/sellaro/module.cpp); the only table of this folder, and only for that.
//
// Arguments travel as the routine's by-reference arguments do: the routine may write into them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/named_operations.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"

namespace cfdi {

using Operation = std::function<automation::Variant(automation::Args& args)>;

// The routines the component reaches through this table, with their arguments.
namespace hooks {
// (Documents: clsDocuments) -> Boolean: the batch run over the loaded documents.
inline constexpr const char* ProcessDocuments = "ProcessDocuments";
// (FileExtension: String, Document: clsDocument): opens (producing it first) a document's file.
inline constexpr const char* OpenDocumentFile = "OpenDocumentFile";
// (ten Strings: RazonSocial, RFC, Calle, NumExt, Colonia, CP, Delegacion, Estado, Pais, Email)
// -> Boolean: requests the Solución Factible manifest.
inline constexpr const char* SFSolicitarManifiesto = "SFSolicitarManifiesto";
// () -> Boolean: signs and registers the saved manifest.
inline constexpr const char* SFRegistrarManifiesto = "SFRegistrarManifiesto";
}  // namespace hooks

// Plugs a routine in under its name (replacing an earlier one).
void provideOperation(std::string name, Operation operation);
// Takes every routine out again (tests).
void clearOperations();

// The number of the error raised for a routine that is not plugged in.
using core::OperationNotAvailable;

// Runs the routine, or raises OperationNotAvailable naming it.
automation::Variant runOperation(std::string_view name, automation::Args& args);
automation::Variant runOperation(std::string_view name, std::vector<automation::Variant> args = {});

}  // namespace cfdi
