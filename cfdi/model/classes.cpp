#include "cfdi/model/classes.h"

#include "cfdi/model/document.h"

namespace cfdi::model {

automation::ObjectRef createDocuments() { return std::make_shared<Documents>(); }
automation::ObjectRef createDocumentItems() { return std::make_shared<DocumentItems>(); }
automation::ObjectRef createDocumentDiscounts() { return std::make_shared<DocumentDiscounts>(); }
automation::ObjectRef createBankAccounts() { return std::make_shared<BankAccounts>(); }

std::vector<automation::ClassEntry> modelClassEntries() {
    return {
        {"Sellaro.clsDocuments", "", true, createDocuments},
        {"Sellaro.clsDocumentItems", "", true, createDocumentItems},
        {"Sellaro.clsDocumentDiscounts", "", true, createDocumentDiscounts},
        {"Sellaro.clsBankAccounts", "", true, createBankAccounts},
        {"Sellaro.clsDocument", "", false, nullptr},
        {"Sellaro.clsDocumentItem", "", false, nullptr},
        {"Sellaro.clsDocumentDiscount", "", false, nullptr},
        {"Sellaro.clsBankAccount", "", false, nullptr},
    };
}

}  // namespace cfdi::model
