#pragma once
// Plugs the entry-class folder's host context, account settings, settings, tax-id check,
// documents folder, file names and progress window into the document model
// (cfdi/model/host_services.h): the model lies below this folder and reaches them only through
// that table.

namespace cfdi {

void provideModelServices();

}  // namespace cfdi
