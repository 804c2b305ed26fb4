#include "cfdi/model/document.h"

#include "cfdi/model/operations.h"
#include "core/utf8.h"
#include "platform/automation/error.h"

namespace cfdi::model {

namespace {

using automation::Args;
using automation::Variant;
using V = automation::VarType;

template <class C>
std::shared_ptr<C> collectionArgument(const Variant& value) {
    auto object = value.toObject();
    if (!object) return nullptr;
    auto collection = std::dynamic_pointer_cast<C>(object);
    if (!collection) automation::raiseTypeMismatch();
    return collection;
}

// A member whose work another folder plugs in.
std::function<Variant(Document&, Args&)> pluggedIn(const char* member) {
    return [member](Document& self, Args& args) { return runDocumentOperation(member, self, args); };
}

automation::ClassInfo buildClassInfo() {
    automation::ClassBuilder<Document> builder("clsDocument");
    addFieldProperties(builder, Document::fieldTable());
    builder
        .property("DocumentItems", V::Object, [](Document& d) { return Variant(d.documentItems()); },
                  [](Document& d, const Variant& v) { d.setDocumentItems(collectionArgument<DocumentItems>(v)); })
        .property("DocumentDiscounts", V::Object, [](Document& d) { return Variant(d.documentDiscounts()); },
                  [](Document& d, const Variant& v) {
                      d.setDocumentDiscounts(collectionArgument<DocumentDiscounts>(v));
                  })
        .property("BankAccounts", V::Object, [](Document& d) { return Variant(d.bankAccounts()); },
                  [](Document& d, const Variant& v) { d.setBankAccounts(collectionArgument<BankAccounts>(v)); })
        .method("Value", {{"FieldName", V::String}}, V::Variant,
                [](Document& d, Args& a) { return d.value(a.text(0)); })
        .method("GetXML", {}, V::String, [](Document& d, Args&) { return Variant(d.getXml()); })
        .method("Save", {}, V::Empty, pluggedIn("Save"))
        .method("SetDocumentStatus", {}, V::Empty, pluggedIn("SetDocumentStatus"))
        .method("ValidData", {}, V::String, [](Document& d, Args&) { return Variant(d.validData()); })
        .method("SendByMail", {{"ForceSend", V::Boolean, true}}, V::Boolean, pluggedIn("SendByMail"))
        .method("ConvertirXMLAnexo20", {{"sXML", V::String}}, V::String,
                [](Document& d, Args& a) { return Variant(d.convertirXmlAnexo20(a.text(0))); })
        .method("ReportErrorByMail", {}, V::Empty, pluggedIn("ReportErrorByMail"))
        .method("GetNextFolio", {}, V::String, pluggedIn("GetNextFolio"))
        .method("GetQRCode", {}, V::String, [](Document& d, Args&) { return Variant(d.getQrCode()); })
        .method("CanCancel", {}, V::Boolean, pluggedIn("CanCancel"));
    return builder.build();
}

}  // namespace

Document::~Document() {
    discounts_.reset();
    items_.reset();
}

const FieldTable<Document>& Document::fieldTable() {
    static const FieldTable<Document> table{CFDI_DOCUMENT_FIELDS(CFDI_MODEL_DESCRIBE_FIELD)};
    return table;
}

const automation::ClassInfo& Document::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo();
    return info;
}

std::shared_ptr<DocumentItems> Document::documentItems() {
    if (!items_) items_ = std::make_shared<DocumentItems>();
    return items_;
}

std::shared_ptr<DocumentDiscounts> Document::documentDiscounts() {
    if (!discounts_) discounts_ = std::make_shared<DocumentDiscounts>();
    return discounts_;
}

std::shared_ptr<BankAccounts> Document::bankAccounts() {
    if (!accounts_) accounts_ = std::make_shared<BankAccounts>();
    return accounts_;
}

Variant Document::value(std::string_view fieldName) const { return valueByName(*this, fieldTable(), fieldName); }

void Document::save() { runDocumentOperation("Save", *this); }

void Document::setDocumentStatus() { runDocumentOperation("SetDocumentStatus", *this); }

bool Document::sendByMail(bool forceSend) {
    return runDocumentOperation("SendByMail", *this, {Variant(forceSend)}).numberOr(0) != 0;
}

void Document::reportErrorByMail() { runDocumentOperation("ReportErrorByMail", *this); }

std::string Document::getNextFolio() { return runDocumentOperation("GetNextFolio", *this).textOr(); }

bool Document::canCancel() { return runDocumentOperation("CanCancel", *this).numberOr(0) != 0; }

std::string retailCustomer(std::string_view rfcReceptor) {
    static const std::pair<const char*, const char*> customers[] = {
        {"TSO991022PB6", "SORIANA"},
        {"NWM9709244W4", "WALMART"},
        {"VME840820RT9", "FEMSA"},
        {"VME640813HF6", "VW"},
    };
    const std::string rfc = core::utf8::upper(rfcReceptor);
    for (const auto& [taxId, customer] : customers)
        if (rfc == taxId) return customer;
    return {};
}

}  // namespace cfdi::model
