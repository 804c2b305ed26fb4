#pragma once
// Work that the entry class and the account settings reach but that lives in other folders of
// Sellaro (the batch run, the document files, the PAC manifest, the component's own windows).
// Those folders plug their routine in here, by name, when the component loads
// (deliverables/sellaro/module.cpp); a routine that is not plugged in raises
// "La operación <name> no está disponible" when it is needed.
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
// (MessageID: Long, Title, Body, ResponseOptions: Strings): the modal pushed-message window.
inline constexpr const char* ShowPushedMessage = "ShowPushedMessage";
// (Text: String): shows the run's progress window without a modal loop, text in its documents row.
inline constexpr const char* ShowStatusWindow = "ShowStatusWindow";
// (): unloads the progress window.
inline constexpr const char* UnloadStatusWindow = "UnloadStatusWindow";
}  // namespace hooks

// Plugs a routine in under its name (replacing an earlier one).
void provideOperation(std::string name, Operation operation);
bool hasOperation(std::string_view name);
// Takes every routine out again (tests).
void clearOperations();

// The number of the error raised for a routine that is not plugged in.
using core::OperationNotAvailable;

// Runs the routine, or raises OperationNotAvailable naming it.
automation::Variant runOperation(std::string_view name, automation::Args& args);
automation::Variant runOperation(std::string_view name, std::vector<automation::Variant> args = {});

}  // namespace cfdi
