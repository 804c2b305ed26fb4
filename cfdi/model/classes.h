#pragma once
// The public classes of the document model, for the component's class list: the four
// collections are creatable by clients; the four records are public but made only by their
// collection's Add.

#include <vector>

#include "platform/automation/registry.h"

namespace cfdi::model {

automation::ObjectRef createDocuments();
automation::ObjectRef createDocumentItems();
automation::ObjectRef createDocumentDiscounts();
automation::ObjectRef createBankAccounts();

// "Sellaro.clsDocuments", "Sellaro.clsDocumentItems", "Sellaro.clsDocumentDiscounts",
// "Sellaro.clsBankAccounts" (creatable), then "Sellaro.clsDocument", "Sellaro.clsDocumentItem",
// "Sellaro.clsDocumentDiscount", "Sellaro.clsBankAccount" (not creatable).
std::vector<automation::ClassEntry> modelClassEntries();

}  // namespace cfdi::model
