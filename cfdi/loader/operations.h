#pragma once
// Plugs the loader into the document model's clsDocuments.Load when the component loads.

namespace cfdi::loader {

void provideOperations();

}  // namespace cfdi::loader
