#pragma once
// The operations of `Sellaro.clsMain`, each behind the input checks of its request. The
// documents they work on are loaded into a collection of their own, released when they return.
// Timbrar, CancelarYTimbrar, MostrarError and EnviarCFDPorMail trap nothing: an unexpected
// error reaches the host. AbrirDocumento and the two manifest operations show it instead.

#include <string>

#include "platform/automation/object.h"

namespace cfdi {

// Stamps the selected documents (and cancels those that carry a cancellation date).
void timbrar();
// Gives every stamped, not yet cancelled document of the selection a cancellation date, then
// runs the batch over the whole selection; AllIDs then holds the host ids to be cancelled.
void cancelarYTimbrar();
// Shows the stored stamping (else cancellation) error of the one selected document.
void mostrarError();
// Mails every stamped document of the selection to its customer with all its files.
void enviarCFDPorMail();
// Opens the file of that extension ("XML", "PDF", "HTML") of every stamped document.
void abrirDocumento(const std::string& fileExtension);
// Requests the Solución Factible manifest with the ten texts of the issuer (by reference).
bool sfGenerarManifiesto(automation::Args& issuer);
// Signs and registers the saved manifest.
bool sfEnviarManifiesto();

// Runs the operation of a name of the host's list ("ProcessCFD", "ShowCFDErrorMessage",
// "SendMail", "CreateCFDXML", "CreateCFDPDF", "CreateCFDHTML", "CancelarYTimbrar"; exact
// letter case); any other name does nothing. Clears RunCancelled first.
void executeFunction(const std::string& functionName);

}  // namespace cfdi
