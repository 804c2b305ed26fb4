#pragma once
// The creatable classes of the document model: its four collections. The component's class list
// (deliverables/sellaro/module.cpp) offers them for creation beside the four records, which are
// public but made only by their collection's Add.

#include "platform/automation/object.h"

namespace cfdi::model {

automation::ObjectRef createDocuments();
automation::ObjectRef createDocumentItems();
automation::ObjectRef createDocumentDiscounts();
automation::ObjectRef createBankAccounts();

}  // namespace cfdi::model
