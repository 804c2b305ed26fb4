#include "cfdi/model/records.h"

namespace cfdi::model {

const FieldTable<DocumentItem>& DocumentItem::fieldTable() {
    static const FieldTable<DocumentItem> table{CFDI_DOCUMENT_ITEM_FIELDS(CFDI_MODEL_DESCRIBE_FIELD)};
    return table;
}

const automation::ClassInfo& DocumentItem::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo("clsDocumentItem");
    return info;
}

const FieldTable<DocumentDiscount>& DocumentDiscount::fieldTable() {
    static const FieldTable<DocumentDiscount> table{CFDI_DOCUMENT_DISCOUNT_FIELDS(CFDI_MODEL_DESCRIBE_FIELD)};
    return table;
}

const automation::ClassInfo& DocumentDiscount::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo("clsDocumentDiscount");
    return info;
}

const FieldTable<BankAccount>& BankAccount::fieldTable() {
    static const FieldTable<BankAccount> table{CFDI_BANK_ACCOUNT_FIELDS(CFDI_MODEL_DESCRIBE_FIELD)};
    return table;
}

const automation::ClassInfo& BankAccount::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo("clsBankAccount");
    return info;
}

}  // namespace cfdi::model
