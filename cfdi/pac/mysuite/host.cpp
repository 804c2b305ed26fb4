#include "cfdi/pac/mysuite/host.h"
#include "core/named_operations.h"

#include "cfdi/model/host_services.h"
#include "cfdi/pac/mysuite/environment.h"
#include "core/component.h"
#include "core/operations.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/ui/ui.h"

namespace cfdi::pac::mysuite::host {

namespace {

template <class Fn>
const Fn& require(const Fn& fn, const char* name) {
    if (!fn) core::raiseOperationNotAvailable(name);
    return fn;
}

}  // namespace

std::string requestor() { return require(environment().requestor, "Requestor")(); }
std::string pacUser() { return require(environment().pacUser, "PACUser")(); }
bool testMode() { return require(environment().testMode, "TestMode")(); }
std::string issuerRfc() { return require(environment().issuerRfc, "RFC")(); }
bool showMsg() { return environment().showMsg ? environment().showMsg() : true; }

bool connectToCfdiServer(std::int16_t pac) {
    return require(environment().connectToCfdiServer, "ConnectToCFDIServer")(pac);
}

std::string documentDateText(std::int32_t hostDocumentId) {
    return require(environment().documentDateText, "DocumentDateText")(hostDocumentId);
}

void printCfd(model::Document& document, const std::string& action) {
    require(environment().printCfd, "PrintCFD")(document, action);
}

void convertHtmlToPdf(const std::string& htmlFile, const std::string& pdfFile) {
    require(environment().convertHtmlToPdf, "ConvertHtmlToPdf")(htmlFile, pdfFile);
}

void setProcessMaximum(int maximum) {
    if (environment().setProcessMaximum) environment().setProcessMaximum(maximum);
}

void step(int value, std::string_view caption) {
    if (value >= 0) model::showProcessStep(value);
    if (environment().showProcessCaption) environment().showProcessCaption(std::string(caption));
    ui::doEvents();
}

void step(int value) { model::showProcessStep(value); }

std::int32_t hostDocumentId(const model::Document& document) {
    const double range = core::toNumber(model::getParameter("CFDDocumentIDRange"));
    if (range > 0) return document.DocumentID - static_cast<std::int32_t>(range * 1000000);
    return document.DocumentID;
}

std::string setting(std::string_view key) { return config::get(core::componentName(), key); }

}  // namespace cfdi::pac::mysuite::host
