#include "core/cls_main.h"

#include "core/base64.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/due_dates.h"
#include "core/number_format.h"
#include "core/numbering.h"
#include "core/operations.h"
#include "core/selection.h"
#include "core/tax_ids.h"
#include "core/thread_state.h"
#include "core/validated_flag.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"

namespace core {

namespace {

using automation::Args;
using automation::ClassBuilder;
using automation::Param;
using automation::Variant;
using V = automation::VarType;

// A member whose work lives in another folder: it runs the operation plugged in under its name.
std::function<Variant(ClsMain&, Args&)> pluggedIn(const char* member) {
    return [member](ClsMain& self, Args& args) { return runOperation(member, self, args); };
}

// The same for a member that gives nothing back: a host database another desk keeps past the
// wait, or whose file could not be read, is told in a box (busy_host.h).
std::function<Variant(ClsMain&, Args&)> pluggedInCall(const char* member) {
    return [member](ClsMain& self, Args& args) {
        tellingHostOutOfReach([&] { runOperation(member, self, args); }, componentName());
        return Variant();
    };
}

Variant none(ClsMain&, Args&) { return {}; }

db::Connection* connectionArgument(const Args& args, std::size_t index) {
    if (!args.has(index)) return hostConnection();
    auto object = args.object(index);
    if (!object) return hostConnection();
    auto* conn = dynamic_cast<db::Connection*>(object.get());
    if (!conn) automation::raiseTypeMismatch();
    return conn;
}

automation::ClassInfo buildClassInfo() {
    const Param typeId{"DocumentTypeID", V::Integer};
    return ClassBuilder<ClsMain>("clsMain")
        .property("RefreshGrid", V::Boolean, [](ClsMain& s) { return Variant(s.refreshGrid()); },
                  [](ClsMain& s, const Variant& v) { s.setRefreshGrid(v.toBool()); })
        .property("GroupID", V::Long, [](ClsMain& s) { return Variant(s.groupId()); },
                  [](ClsMain& s, const Variant& v) { s.setGroupId(v.toLong()); })
        .property("UserID", V::Long, [](ClsMain& s) { return Variant(s.userId()); },
                  [](ClsMain& s, const Variant& v) { s.setUserId(v.toLong()); })
        .property("ModuleID", V::Long, [](ClsMain& s) { return Variant(s.moduleId()); },
                  [](ClsMain& s, const Variant& v) { s.setModuleId(v.toLong()); })
        .property("frmTV", V::Object, [](ClsMain& s) { return Variant(s.frmTV()); },
                  [](ClsMain& s, const Variant& v) { s.setFrmTV(v.toObject()); })
        .property("ClientOrderID", V::Long, [](ClsMain& s) { return Variant(s.clientOrderId()); },
                  [](ClsMain& s, const Variant& v) { s.setClientOrderId(v.toLong()); })
        .property("SoftwareVersion", V::String, [](ClsMain&) { return Variant(ClsMain::softwareVersion()); },
                  [](ClsMain&, const Variant& v) { ClsMain::setSoftwareVersion(v.toText()); })
        .property("Conn", V::Object, {}, [](ClsMain&, const Variant& v) { ClsMain::setConn(v.toObject()); })
        .property("AllIDs", V::String, {}, [](ClsMain&, const Variant& v) { ClsMain::setAllIds(v.toText()); })
        .method("ExecuteFunction", {{"FunctionName", V::String}}, V::Empty,
                [](ClsMain& s, Args& a) {
                    tellingHostOutOfReach([&] { s.executeFunction(a.text(0)); }, componentName());
                    return Variant();
                })
        .method("Hello", {}, V::Empty, none)
        .method("Execute", {}, V::Empty,
                [](ClsMain& s, Args&) {
                    s.execute();
                    return Variant();
                })
        .method("Validate", {}, V::Empty,
                [](ClsMain& s, Args&) {
                    tellingHostOutOfReach([&] { s.validate(); }, componentName());
                    return Variant();
                })
        .method("ConvertClOrdersToInvoice", {}, V::Empty, pluggedInCall("ConvertClOrdersToInvoice"))
        .method("ConvertClDeliveriesToInvoice", {}, V::Empty, pluggedInCall("ConvertClDeliveriesToInvoice"))
        .method("GetDocNumber2008",
                {{"strDoc", V::String}, {"SeriesInvoiceNumber", V::String, true}, {"conx", V::Object, true}},
                V::String,
                [](ClsMain&, Args& a) {
                    const std::string series = a.has(1) ? a.text(1) : std::string();
                    return Variant(getDocNumber2008(connectionArgument(a, 2), a.text(0), series));
                })
        .method("GetNumeric", {{"strText", V::String}, {"pos", V::Integer}}, V::Long,
                [](ClsMain&, Args& a) { return Variant(getNumeric(a.text(0), a.integer(1))); })
        .method("GetFormatedNumber", {{"strFormat", V::String}, {"strLastNbr", V::String}, {"NextNumber", V::Long}},
                V::String,
                [](ClsMain&, Args& a) { return Variant(getFormatedNumber(a.text(0), a.text(1), a.longValue(2))); })
        .method("GetDatePaiement2008", {{"DateDoc", V::Date}, {"DuedatePaiementID", V::Long}}, V::Date,
                [](ClsMain&, Args& a) {
                    return Variant(getDatePaiement2008(hostConnection(), a.date(0), a.longValue(1)));
                })
        .method("ConvertSupDeliveriesToInvoice", {}, V::Empty, pluggedInCall("ConvertSupDeliveriesToInvoice"))
        .method("ConvertClPaymentsToInvoice", {}, V::Empty, pluggedInCall("ConvertClPaymentsToInvoice"))
        .method("CreateInvoiceBasedOnPayment", {{"BankOperationID", V::Long}}, V::Empty,
                pluggedInCall("CreateInvoiceBasedOnPayment"))
        .method("eWalletAddRemove", {}, V::Empty, pluggedInCall("eWalletAddRemove"))
        .method("ProcessCFD", {}, V::Empty, pluggedInCall("ProcessCFD"))
        .method("SendCFD", {typeId, {"DocumentID", V::Long}, {"ForceProcess", V::Boolean, true}}, V::Empty,
                pluggedInCall("SendCFD"))
        .method("RefreshCFDStatusFromServer", {}, V::Empty, pluggedInCall("RefreshCFDStatusFromServer"))
        .method("ValidData", {typeId, {"ID", V::Long}}, V::String, pluggedIn("ValidData"))
        .method("CreateDocumentBasedOnSelectedID", {{"FileType", V::String}}, V::Empty,
                pluggedInCall("CreateDocumentBasedOnSelectedID"))
        .method("CreateCFDPDFold", {}, V::Empty, pluggedInCall("CreateCFDPDFold"))
        .method("CreateCFDXML", {}, V::Empty, pluggedInCall("CreateCFDXML"))
        .method("OpenCFDPDF", {typeId, {"ID", V::Long}}, V::Empty, pluggedInCall("OpenCFDPDF"))
        .method("RemoveDocNegativeItems", {typeId, {"ID", V::Long}}, V::Empty, pluggedInCall("RemoveDocNegativeItems"))
        .method("InvoicePayment", {}, V::Empty, pluggedInCall("InvoicePayment"))
        .method("GetInterests", {{"InvoiceID", V::Long}}, V::Double, pluggedIn("GetInterests"))
        .method("GetRate", {{"CurrencyFrom", V::String}, {"CurrencyTo", V::String}}, V::Double, pluggedIn("GetRate"))
        .method("ProductPriceChange", {}, V::Empty, pluggedInCall("ProductPriceChange"))
        .method("CreateCFDHTML", {}, V::Empty, pluggedInCall("CreateCFDHTML"))
        .method("GetRateDiarioOficial", {{"CurrencySymbol", V::String}}, V::Single, pluggedIn("GetRateDiarioOficial"))
        .method("GenerateBankOperationWeekBalance", {}, V::Empty, pluggedInCall("GenerateBankOperationWeekBalance"))
        .method("ValidRFC", {{"RFC", V::String}}, V::Boolean,
                [](ClsMain&, Args& a) { return Variant(validRfc(a.text(0))); })
        .method("ValidGLN", {{"GLN", V::String}}, V::Boolean,
                [](ClsMain&, Args& a) { return Variant(validGln(a.text(0))); })
        .method("ShowCFDErrorMessage", {}, V::Empty, pluggedInCall("ShowCFDErrorMessage"))
        .method("PrintCFDHTML", {typeId, {"DocumentID", V::Long}}, V::Empty, pluggedInCall("PrintCFDHTML"))
        .method("OpenCFD", {typeId, {"DocumentID", V::Long}}, V::Empty, pluggedInCall("OpenCFD"))
        .method("RefreshCFDStatusFromServerForDocument", {typeId, {"DocumentID", V::Long}}, V::Empty,
                pluggedInCall("RefreshCFDStatusFromServerForDocument"))
        .method("OpenOutlook",
                {{"Recipient", V::String, true},
                 {"Subject", V::String, true},
                 {"Body", V::String, true},
                 {"Attachment", V::String, true},
                 {"UseHtmlBody", V::Boolean, true}},
                V::Empty, pluggedInCall("OpenOutlook"))
        .method("GenerateAccountStatement", {}, V::Empty, pluggedInCall("GenerateAccountStatement"))
        .method("SupplierReorder", {}, V::Empty, pluggedInCall("SupplierReorder"))
        .method("OpenSupplierReorder", {}, V::Empty, pluggedInCall("OpenSupplierReorder"))
        .method("DecodeStringBase64", {{"s", V::String}}, V::Variant,
                [](ClsMain&, Args& a) { return Variant(decodeTextBase64(a.text(0))); })
        .method("SincronizarOrdenDeCompra", {}, V::Empty, pluggedInCall("SincronizarOrdenDeCompra"))
        .build();
}

// ExecuteFunction's names that run a plugged-in operation without arguments.
constexpr const char* plainOperations[] = {
    "ConvertClOrdersToInvoice", "ConvertClDeliveriesToInvoice",    "ConvertSupDeliveriesToInvoice",
    "ConvertClPaymentsToInvoice", "eWalletAddRemove",              "ProcessCFD",
    "InvoicePayment",           "ProductPriceChange",              "GenerateBankOperationWeekBalance",
    "ShowCFDErrorMessage",      "GenerateAccountStatement",        "SupplierReorder",
    "OpenSupplierReorder",      "SincronizarOrdenDeCompra"};

}  // namespace

ClsMain::~ClsMain() { releaseCfdServerConnection(); }

const automation::ClassInfo& ClsMain::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo();
    return info;
}

void ClsMain::setConn(const automation::ObjectRef& connection) {
    auto conn = std::dynamic_pointer_cast<db::Connection>(connection);
    if (connection && !conn) automation::raiseTypeMismatch();
    threadState().conn = std::move(conn);
}

void ClsMain::setAllIds(std::string allIds) { threadState().allIds = std::move(allIds); }

void ClsMain::setSoftwareVersion(std::string version) { threadState().softwareVersion = std::move(version); }

const std::string& ClsMain::softwareVersion() { return threadState().softwareVersion; }

void ClsMain::executeFunction(const std::string& name) {
    if (name == "Execute") return execute();
    if (name == "Validate") return validate();
    for (const char* operation : plainOperations) {
        // The table keeps the order of the original dispatcher; names are unique, so the first
        // equal entry is the only one.
        if (name == operation) {
            runOperation(operation, *this);
            return;
        }
    }
    if (name == "CreateCFDPDF") {
        runOperation("CreateDocumentBasedOnSelectedID", *this, {Variant("PDF")});
    } else if (name == "CreateCFDXML") {
        runOperation("CreateDocumentBasedOnSelectedID", *this, {Variant("XML")});
    } else if (name == "CreateCFDHTML") {
        if (isSwitchOn(getParameter(hostConnection(), "CFDHTMLCustomFormat")))
            runOperation("CreateCFDHTML", *this);
        else
            runOperation("CreateDocumentBasedOnSelectedID", *this, {Variant("HTML")});
    }
}

void ClsMain::execute() { ui::messageBox(threadState().allIds, ui::Buttons::OK, ui::Icon::None, componentName()); }

void ClsMain::validate() {
    if (toggleValidated(hostConnection(), moduleId_, threadState().allIds)) refreshGrid_ = true;
}

void ClsMain::openDocument(const std::string& kind, std::int32_t documentId) {
    automation::callByName(Variant(frmTV_), "OpenDocument", {Variant(kind), Variant(documentId)});
}

std::shared_ptr<ClsMain> createClsMain() { return std::make_shared<ClsMain>(); }

}  // namespace core
