#pragma once
// Plugs the Solución Factible manifest operations into the entry class's operation table
// (cfdi/operations.h: "SFSolicitarManifiesto", "SFRegistrarManifiesto").

namespace cfdi::pac::sf {

void provideOperations();

}  // namespace cfdi::pac::sf
