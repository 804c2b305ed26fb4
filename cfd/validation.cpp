/*
 * Checks an invoice or a fee receipt against the server's rules before it is sent, using the one
 * row a validation query returns for the document id. checkDocument picks a Sequence by document
 * type, opens that row and hands it to a Checker. The Checker's run walks the rules in a fixed
 * order and returns the text of the first broken one. Along the way it repairs some data in the
 * database: a tax id holding dashes or blanks, a postal code not five characters long, and invoice
 * totals that differ from the subtotal unless the invoice is with the server or stamped. A thrown
 * failure becomes a Locked or Failed outcome carrying the failure's text.
 */
#include "cfd/validation.h"

#include <optional>

#include "cfd/cfdi_stamped.h"
#include "cfd/run_notices.h"
#include "cfd/validation_repairs.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/tax_ids.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/db/recordset.h"
#include "platform/runtime/text.h"
#include "platform/runtime/utf8.h"
#include "platform/ui/message_box.h"

namespace cfd {

using automation::Variant;

namespace {

using Rule = std::optional<std::string>;  // the text of a broken rule

// What differs between the invoice sequence and the fee-receipt sequence.
struct Sequence {
    // The query takes the document id as its only parameter.
    const char* validationQuery;
    // Selects whether the invoice-only rules run.
    bool invoice;
    const char* noClient;
    const char* noCurrency;
    const char* noAmount;
    const char* noAmountInWords;
};

constexpr Sequence invoiceSequence{
    "SELECT * FROM [Q-CFD Validation Invoices] WHERE InvoiceID=?", true,
    "Esta factura no tiene cliente asociado", "La factura no tiene divisa especificada",
    "La factura no tiene importe", "La factura no tiene total en letras"};

constexpr Sequence feeReceiptSequence{
    "SELECT * FROM [Q-CFD Validation HonoraryNotes] WHERE HonoraryNoteID=?", false,
    "Esta nota de honorario no tiene cliente asociado", "La nota de honorario no tiene divisa especificada",
    "La nota de honorario no tiene importe", "La nota de honorario no tiene total en letras"};

// This text is shared by the street rule and the city rule.
constexpr const char* incompleteAddress = "El cliente no tiene dirección completa";

// The retail chains recognised by their public tax id, compared exactly as stored.
std::string retailerOf(const Variant& vat) {
    const std::string text = vat.textOr("");
    if (text == "TSO991022PB6") return "SORIANA";
    if (text == "NWM9709244W4") return "WALMART";
    if (text == "VME840820RT9") return "FEMSA";
    return {};
}

class Checker {
public:
    Checker(db::Connection* conn, const Sequence& sequence, std::int32_t documentId, const db::Recordset& row)
        : conn_(conn), sequence_(sequence), documentId_(documentId), row_(row) {}

    // Rules are checked in order and the first broken one is returned. Later rules, and any repair
    // they would make, do not run.
    Rule run() {
        if (core::toNumber(field("ClientID")) == 0) return sequence_.noClient;
        // clientId_ must be set before cleanTaxId, padPostalCode and the lookups, which all build
        // their client condition from it.
        clientId_ = wholeNumber(field("ClientID"));
        if (isBlank(field("Name"))) return "El cliente no tiene razón social";
        if (isBlank(field("VAT"))) return "El cliente no tiene R.F.C.";
        // Only invoices have their tax id format checked; a fee receipt's tax id need only be
        // present.
        if (sequence_.invoice && !core::validRfc(field("VAT").toText())) return "El R.F.C. del cliente no es válido";
        cleanTaxId();
        if (sequence_.invoice) {
            if (auto broken = retailerRules()) return broken;
        }
        if (isBlank(field("InvAddStreet1")) || isBlank(field("InvAddStreet2"))) return incompleteAddress;
        if (isBlank(field("InvAddZipCode"))) return "El cliente no tiene código postal";
        // The postal code has to be numeric only on invoices whose client country is stored
        // exactly as MEXICO.
        if (sequence_.invoice && field("InvAddCountry").textOr("") == "MEXICO" &&
            !runtime::parseNumber(field("InvAddZipCode").toText()))
            return "El código postal del cliente tiene que ser numérico";
        // Padding is done in the client row when the length is not 5 characters, and only after
        // the code was found present and, where required, numeric.
        padPostalCode();
        if (isBlank(field("InvAddCity"))) return incompleteAddress;
        if (isBlank(field("InvAddState"))) return "El cliente no tiene especificado un estado";
        if (isBlank(field("InvAddNoExt"))) return "El cliente no tiene especificado un número exterior";
        if (isBlank(field("Currency"))) return sequence_.noCurrency;
        if (core::toNumber(field("Total")) <= 0) return sequence_.noAmount;
        if (isBlank(field("Total Letter"))) return sequence_.noAmountInWords;
        // Fee receipts pass here. The line, branch, barcode and totals rules apply to invoices
        // only.
        if (!sequence_.invoice) return std::nullopt;
        if (auto broken = lineAndBranchRules()) return broken;
        if (retailer_ == "WALMART") {
            if (auto broken = lineBarcodes()) return broken;
        }
        // Unequal TotalItems and Sub Total never refuse the invoice. An invoice with the server or
        // already stamped is reported, any other is repaired, and the check passes either way.
        const double lines = core::toNumber(field("TotalItems"));
        const double subTotal = core::toNumber(field("Sub Total"));
        if (lines != subTotal) {
            if (invoiceNotToRepair())
                reportTotalsDifferOnServer(documentId_, lines, subTotal);
            else
                repairInvoiceTotals(core::requireConnection(conn_), documentId_);
        }
        return std::nullopt;
    }

private:
    Variant field(std::string_view name) const { return row_.value(name); }
    std::string clientCondition() const { return "ClientID=" + std::to_string(clientId_); }

    // Only a tax id that contains a dash or a blank triggers the clean-up of the client row.
    void cleanTaxId() {
        const std::string vat = field("VAT").toText();
        if (vat.find_first_of("- ") != std::string::npos) cleanClientTaxId(core::requireConnection(conn_), clientId_);
    }

    void padPostalCode() {
        if (runtime::utf8::length(field("InvAddZipCode").toText()) != 5)
            padClientPostalCode(core::requireConnection(conn_), clientId_);
    }

    // Steps on the retail chains' data; the chain is recognised from the tax id as read, before
    // its clean-up.
    Rule retailerRules() {
        retailer_ = retailerOf(field("VAT"));
        if (retailer_.empty()) return std::nullopt;
        // A chain client without a supplier number asks the user. Any answer but Yes refuses the
        // document; Yes sends it without addenda.
        if (core::toNumber(core::lookupField(conn_, "SupplierNumber", "tvClients", clientCondition())) == 0) {
            const auto answer =
                ui::messageBox("No se ha especificado el número de proveedor para '" + retailer_ +
                                   "'. Si desea continuar el comprobante se mandara sin addenda. ¿Desea continuar?",
                               ui::Buttons::YesNo, ui::Icon::Question, core::componentName());
            if (answer != ui::Answer::Yes)
                return "El comprobante no se ha enviado para permitir la captura del número de proveedor en la ficha "
                       "cliente";
            retailer_.clear();  // sent without addenda: no chain rules apply
            return std::nullopt;
        }
        // This chain needs the client's GLN present and valid, and the company's GLN valid when it
        // is set.
        if (retailer_ == "WALMART") {
            if (isBlank(clientGln())) return "El cliente no tiene GLN";
            if (!core::validGln(clientGln().textOr("")))
                return "El GLN del cliente no es válido. Tiene que ser 13 caracteres númericos";
            const Variant companyGln = core::getParameter(conn_, "CompanyGLN");
            if (!isBlank(companyGln) && !core::validGln(companyGln.toText()))
                return "El GLN de su empresa no es válido. Tiene que ser 13 caracteres númericos";
        }
        // This chain needs the company's collection email.
        if (retailer_ == "FEMSA" && isBlank(core::getParameter(conn_, "EmailCobranza")))
            return "No se especifico el email de cobranza de esta compañia. Vaya a Herramientas/Información "
                   "compañia para especificarlo";
        return std::nullopt;
    }

    // The server has the invoice, by its own statuses as they stand now (the validation row need
    // not carry them, and another run may have handed the invoice over since the selection was
    // read), or the CFDI component stamped it: either way its figures are a tax document's.
    bool invoiceNotToRepair() const {
        const std::string condition = "InvoiceID=" + std::to_string(documentId_);
        return isWithServer(core::lookupField(conn_, "CFDStatusID", "tvInvoices", condition),
                            core::lookupField(conn_, "CFDStatusCancelledID", "tvInvoices", condition)) ||
               isStampedByCfdiComponent(conn_, "tvInvoices", "InvoiceID", documentId_);
    }

    Variant clientGln() const { return core::lookupField(conn_, "InvAddGLN", "tvClients", clientCondition()); }

    Rule lineAndBranchRules() const {
        // A Negativo value below 0 and nonzero ItemsEnZero or ItemsIVANotValid values each refuse
        // the invoice. The branch address rules apply only when BranchID is above 0, and the first
        // blank column's text is returned.
        if (core::toNumber(field("Negativo")) < 0)
            return "El SAT no permite montos negativos en el detalle del comprobante";
        if (core::toNumber(field("ItemsEnZero")) != 0) return "El SAT no permite montos en 0 en el detalle del comprobante";
        if (core::toNumber(field("ItemsIVANotValid")) != 0) return "IVA incorrecto en el detalle del comprobante";
        if (core::toNumber(field("BranchID")) > 0) {
            static constexpr std::pair<const char*, const char*> branchRules[] = {
                {"BranchCalle", "La sucursal de emisión no tiene calle asociada"},
                {"BranchNumeroExterior", "La sucursal de emisión no tiene número exterior"},
                {"BranchColonia", "La sucursal de emisión no tiene colonia"},
                {"BranchCodigoPostal", "La sucursal de emisión no tiene código postal"},
                {"BranchMunicipio", "La sucursal de emisión no tiene Municipio"},
                {"BranchEstado", "La sucursal de emisión no tiene estado"},
                {"BranchPais", "La sucursal de emisión no tiene país"},
            };
            for (const auto& [column, text] : branchRules)
                if (isBlank(field(column))) return text;
        }
        return std::nullopt;
    }

    // Only lines with a stock id above 0 need a barcode for this client; the first line without
    // one refuses the invoice.
    Rule lineBarcodes() const {
        auto lines = core::requireConnection(conn_).openRecordset(
            "SELECT * FROM tvInvoicesItems WHERE StockID>0 and InvoiceID=" + std::to_string(documentId_));
        for (; !lines->eof(); lines->moveNext()) {
            const std::string condition =
                "StockID=" + sqlNumber(core::toNumber(lines->value("StockID"))) + " AND " + clientCondition();
            if (isBlank(core::lookupField(conn_, "Barcode", "tvStockClientSKU", condition)))
                return "Se tienen que especificar el código EAN en cada línea";
        }
        return std::nullopt;
    }

    db::Connection* conn_;
    const Sequence& sequence_;
    std::int32_t documentId_;
    const db::Recordset& row_;
    std::int32_t clientId_ = 0;
    std::string retailer_;
};

}  // namespace

DocumentCheck checkDocument(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    // Type 5 selects the invoice sequence and 8 the fee-receipt one. Any other type passes with an
    // empty check, as does a document the validation query does not find.
    const Sequence* sequence = documentType == 5 ? &invoiceSequence : documentType == 8 ? &feeReceiptSequence : nullptr;
    if (!sequence) return {};
    try {
        auto row = core::requireConnection(conn).openRecordset(sequence->validationQuery, db::CursorKind::ForwardOnly,
                                                               db::LockKind::ReadOnly, {Variant(documentId)});
        if (row->eof()) return {};
        // Checker keeps references to the sequence and the row, so it is built and run while the
        // row is still open.
        if (auto broken = Checker(conn, *sequence, documentId, *row).run())
            return {DocumentCheck::Outcome::Refused, *broken};
        return {};
    } catch (const std::exception& failure) {
        // isLockedByAnother separates a Locked outcome from a Failed one; both carry the text
        // clerkWords gives for the failure.
        return {isLockedByAnother(failure) ? DocumentCheck::Outcome::Locked : DocumentCheck::Outcome::Failed,
                clerkWords(failure)};
    }
}

std::string validData(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    // A check that could not finish is no pass: the host gets the failure's text.
    return checkDocument(conn, documentType, documentId).text;
}

}  // namespace cfd
