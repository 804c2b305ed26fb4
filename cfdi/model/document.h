#pragma once
// clsDocument: one electronic document (invoice, credit or charge note, fee, lease or donation
// receipt) held in memory while the component validates, stamps, cancels, stores, prints or
// mails it. Made only by clsDocuments.Add and filled by the loader; its fields are plain
// values with no logic of their own, and `Value` answers 133 of them by name for the XML
// templates.
//
// Members in slot order: the 168 fields (fields.h), DocumentItems, DocumentDiscounts,
// BankAccounts, then Value, GetXML, Save, SetDocumentStatus, ValidData, SendByMail,
// ConvertirXMLAnexo20, ReportErrorByMail, GetNextFolio, GetQRCode, CanCancel.

#include <memory>
#include <string>
#include <string_view>

#include "cfdi/model/collections.h"
#include "cfdi/model/fields.h"
#include "cfdi/model/record.h"

namespace cfdi::model {

class Document final : public automation::Object {
public:
    using Self = Document;
    CFDI_DOCUMENT_FIELDS(CFDI_MODEL_DECLARE_FIELD)

    Document() = default;
    // The discounts go first, then the lines, then everything else.
    ~Document() override;

    static const FieldTable<Document>& fieldTable();
    const automation::ClassInfo& classInfo() const override;

    // The owned collections: made empty on first read and kept; setting null makes the next
    // read start a new empty one.
    std::shared_ptr<DocumentItems> documentItems();
    std::shared_ptr<DocumentDiscounts> documentDiscounts();
    std::shared_ptr<BankAccounts> bankAccounts();
    void setDocumentItems(std::shared_ptr<DocumentItems> items) { items_ = std::move(items); }
    void setDocumentDiscounts(std::shared_ptr<DocumentDiscounts> discounts) { discounts_ = std::move(discounts); }
    void setBankAccounts(std::shared_ptr<BankAccounts> accounts) { accounts_ = std::move(accounts); }

    // The answered field of that name, letter case ignored; otherwise the not-found message
    // and Empty.
    automation::Variant value(std::string_view fieldName) const;

    // The checks before stamping: "" when the document may be stamped, else the message of the
    // first rule that fails. May ask one question and set ReceptorDomicilioFiscalColonia. Beyond
    // the rules of each kind, every document is refused when a text bound for the CFDI holds a
    // character XML cannot carry, or when its amounts were refused (amountsRefusal). A host out of
    // reach (core/busy_host.h) is raised, never taken for the document's fault.
    std::string validData();

    // Why the host's own figures cannot be written as a CFDI that adds up, as the loader found
    // them ("" when they can); the checks before stamping refuse the document with it, so that
    // nothing is built or sent with figures other than the host's.
    const std::string& amountsRefusal() const { return amountsRefusal_; }
    void refuseAmounts(std::string why) { amountsRefusal_ = std::move(why); }

    // The XML a PAC receives, filled from the template of the account's PAC; for PACs other
    // than 1 sealed, or "" when sealing failed (already reported). Sets Cliente.
    std::string getXml();

    // Seals a filled CFDI: checks that the issuer's certificate is the issuer's and valid on
    // the document's date, refuses complements the stylesheet has no rules for, derives the
    // original string, signs it and sets seal, certificate and certificate number on the root.
    // The intermediate file is written only when the setting "CFDIKeepXMLA20" asks for it.
    // "" after a failure, which has been shown; a host out of reach is raised instead. Sets
    // noCertificado, RespuestaCFDICadenaOriginal, RespuestaCFDSello and RespuestaCFDCertificado.
    std::string convertirXmlAnexo20(const std::string& xml);

    // The QR image of a stamped document from the security service; "" after a failure, which
    // has been shown.
    std::string getQrCode();
    // The text the QR code carries; the total is the sealed XML's when this document was
    // sealed.
    std::string qrText() const;

    // Plugged in by other folders (operations.h).
    void save();
    void setDocumentStatus();
    bool sendByMail(bool forceSend = false);
    void reportErrorByMail();
    std::string getNextFolio();
    bool canCancel();

private:
    std::shared_ptr<DocumentItems> items_;
    std::shared_ptr<DocumentDiscounts> discounts_;
    std::shared_ptr<BankAccounts> accounts_;
    std::string sealedTotal_;  // the root's total of the last seal
    std::string amountsRefusal_;
};

// The retail customer whose addenda a CFDI for this receiver may carry ("SORIANA",
// "WALMART", "FEMSA", "VW"), found by the receiver's tax id in upper case; "" for any other.
std::string retailCustomer(std::string_view rfcReceptor);

}  // namespace cfdi::model
