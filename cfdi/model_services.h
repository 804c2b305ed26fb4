#pragma once
// Plugs the entry-class folder's host context, account settings, settings, tax-id check,
// documents folder and file names into the document model (cfdi/model/host_services.h), which
// is built before this folder and reaches them only through that table.

namespace cfdi {

void provideModelServices();

}  // namespace cfdi
