#pragma once
// The input checks every operation of the entry class runs first: the host must have set what
// the operation needs. Each refusal is an information box and false.

namespace cfdi {

enum class Request {
    Stamping,              // Timbrar, CancelarYTimbrar
    ErrorDisplay,          // MostrarError: exactly one document
    Mailing,               // EnviarCFDPorMail
    Opening,               // AbrirDocumento
    ManifestRequest,       // SFGenerarManifiesto
    ManifestRegistration,  // SFEnviarManifiesto
};

// In the older layout a CFDIBusinessEntityID of 0 is first filled from the setting
// "BusinessEntityID" (and stays filled even when a later check refuses). A selection that is
// not a list of whole numbers is refused before it reaches any statement. Stamping an invoice
// selection in the older layout refuses sales notes and mixes of invoices and donation
// receipts, and turns a selection of donation receipts into DocumentTypeID 10.
bool validateRequest(Request request);

}  // namespace cfdi
