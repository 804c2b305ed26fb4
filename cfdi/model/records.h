#pragma once
// The small records of a document: one concept line (clsDocumentItem), one document discount
// (clsDocumentDiscount) and one bank account printed on the document (clsBankAccount). They
// are plain fields plus `Value`; only their collection's Add makes them.

#include <string_view>

#include "cfdi/model/fields.h"
#include "cfdi/model/record.h"

namespace cfdi::model {

// Members in slot order: the fields of the record's list, then Value.
template <class R>
class Record : public automation::Object {
public:
    // The answered field of that name, letter case ignored; otherwise the not-found message
    // and Empty. Key is never answered.
    automation::Variant value(std::string_view fieldName) const {
        return valueByName(static_cast<const R&>(*this), R::fieldTable(), fieldName);
    }

protected:
    static automation::ClassInfo buildClassInfo(const char* className) {
        automation::ClassBuilder<R> builder(className);
        addFieldProperties(builder, R::fieldTable());
        builder.method("Value", {{"FieldName", automation::VarType::String}}, automation::VarType::Variant,
                       [](R& r, automation::Args& a) { return r.value(a.text(0)); });
        return builder.build();
    }
};

class DocumentItem final : public Record<DocumentItem> {
public:
    using Self = DocumentItem;
    CFDI_DOCUMENT_ITEM_FIELDS(CFDI_MODEL_DECLARE_FIELD)

    static const FieldTable<DocumentItem>& fieldTable();
    const automation::ClassInfo& classInfo() const override;

    // A line the host books without VAT at all (exempt), as against one taxed at 0 %: it bears
    // no VAT and takes no part in the document's 0 % VAT.
    bool vatExempt() const { return vatExempt_; }
    void markVatExempt() { vatExempt_ = true; }

private:
    bool vatExempt_ = false;
};

class DocumentDiscount final : public Record<DocumentDiscount> {
public:
    using Self = DocumentDiscount;
    CFDI_DOCUMENT_DISCOUNT_FIELDS(CFDI_MODEL_DECLARE_FIELD)

    static const FieldTable<DocumentDiscount>& fieldTable();
    const automation::ClassInfo& classInfo() const override;
};

class BankAccount final : public Record<BankAccount> {
public:
    using Self = BankAccount;
    CFDI_BANK_ACCOUNT_FIELDS(CFDI_MODEL_DECLARE_FIELD)

    static const FieldTable<BankAccount>& fieldTable();
    const automation::ClassInfo& classInfo() const override;
};

}  // namespace cfdi::model
