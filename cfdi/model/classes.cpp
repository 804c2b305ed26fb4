#include "cfdi/model/classes.h"

#include "cfdi/model/document.h"

namespace cfdi::model {

automation::ObjectRef createDocuments() { return std::make_shared<Documents>(); }
automation::ObjectRef createDocumentItems() { return std::make_shared<DocumentItems>(); }
automation::ObjectRef createDocumentDiscounts() { return std::make_shared<DocumentDiscounts>(); }
automation::ObjectRef createBankAccounts() { return std::make_shared<BankAccounts>(); }

}  // namespace cfdi::model
