#pragma once
// The MySuite PAC client as the batch run and the document files call it: the full invoicing
// service (PAC 1: verify, stamp, cancel, fetch and save the files MySuite renders) and the
// stamp-only service (PAC 3: stamp a CFDI sealed here).
//
// Outcome codes: 1 done (stamped, found stamped, or cancelled), 0 not done (not found, refused
// by validation, by the cancellation rule or by the PAC), a negative value an unexpected error
// at the numbered stage of the operation ("(Error 1)" to "(Error 4)"). None of these raises:
// each one reports its own failures and writes the status fields of the document.
//
// What they read of the component around them (account settings, host context, progress
// window, printed forms) is plugged in through environment.h.

#include <cstdint>
#include <string>

#include "cfdi/model/document.h"
#include "platform/automation/variant.h"

namespace cfdi::pac::mysuite {

// Whether MySuite already issued the document under its internal number; when it did, takes
// its batch and serial, sets CFDStatusID 3 and saves its three files. 1 found, 0 not issued,
// -1/-2/-3 by stage.
std::int16_t mySuiteVerificar(model::Document& document);

// Validates the document, sends its native XML and, when MySuite stamps it, takes the stamp's
// identity, stores the document and writes its files. 1 stamped, 0 refused, -1/-2/-4 by stage.
std::int16_t mySuiteTimbrar(model::Document& document);

// Cancels a document MySuite stamped, by its UUID (or batch and serial). 1 cancelled now or
// before, 0 not allowed or refused, -2/-4 by stage.
std::int16_t mySuiteCancelar(model::Document& document);

// Stamp-only service: seals the CFDI here, sends it, splices the returned stamp in, writes
// the XML, HTML and PDF files. 1 stamped, 0 refused, -1/-2/-4 by stage.
std::int16_t mySuiteSoloTimbrar(model::Document& document);

// Writes one file ("XML", "HTML" or "PDF") that an answer carried as Base64 (or fetches it
// when the answer carried nothing), then reads the stamp back from an XML or HTML file. The
// bytes read back from disk, or none.
automation::Bytes mySuiteGuardarArchivo(const std::string& fileExtension, const std::string& base64Data,
                                        model::Document& document);

// Asks MySuite for one file of a stamped document and writes it; nothing when the file is
// already there. The bytes read back from disk, or none.
automation::Bytes mySuiteObtenerArchivo(const std::string& fileExtension, model::Document& document);

}  // namespace cfdi::pac::mysuite
