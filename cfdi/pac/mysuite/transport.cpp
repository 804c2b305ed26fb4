#include "cfdi/pac/mysuite/transport.h"

#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "core/mysuite_exchange.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"

namespace cfdi::pac::mysuite {

namespace {

http::Timeouts& timeouts() {
    static http::Timeouts current;
    return current;
}

std::string replaceAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::string endpoint() {
    return service_config::value(serviceAccount().testMode ? "MySuiteTestAddress" : "MySuiteProductionAddress") + ServicePath;
}

}  // namespace

std::string serviceNamespace() { return "http://" + service_config::value("MySuiteNamespaceDomain") + "/schema/ws"; }

std::string buildRequestText(const std::string& transaction, const std::string& data1, const std::string& data2,
                             const std::string& data3) {
    xml::Document document = xml::Document::parse(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><RequestTransaction>"
        "<Requestor/><Transaction/><Country>MX</Country><Entity/><User/><UserName/><Data1/><Data2/><Data3/>"
        "</RequestTransaction></soap:Body></soap:Envelope>");
    // The namespace goes in through the document, so a configured value cannot break the markup.
    xml::Node operation = document.node().selectSingleNode("/soap:Envelope/soap:Body/RequestTransaction");
    operation.setAttribute("xmlns", serviceNamespace());
    const std::string requestor = serviceAccount().requestor;
    const std::pair<const char*, std::string> values[] = {
        {"Requestor", requestor},
        {"Transaction", transaction},
        {"Entity", replaceAmpersands(accountRfc())},
        {"User", requestor},
        {"UserName", replaceAmpersands(serviceAccount().pacUser)},
        {"Data1", data1},
        {"Data2", data2},
        {"Data3", data3},
    };
    for (const auto& [name, value] : values)
        operation.selectSingleNode(std::string("/soap:Envelope/soap:Body/RequestTransaction/") + name).setText(value);
    return document.xml();
}

std::string mySuiteExchange(const std::string& transaction, const std::string& data1, const std::string& data2,
                            const std::string& data3) {
    return core::exchangeWithMySuite(
        {endpoint(), serviceNamespace(), buildRequestText(transaction, data1, data2, data3), true, timeouts()});
}

std::string mySuiteRequest(const std::string& transaction, const std::string& data1, const std::string& data2,
                           const std::string& data3) {
    try {
        return mySuiteExchange(transaction, data1, data2, data3);
    } catch (const std::exception& failure) {
        ui::messageBox(automation::clerkWords(failure), ui::Buttons::OK, ui::Icon::Information,
                       "Error del Webservice de MySuite");
        return {};  // the caller finds no answer to read
    }
}

void setRequestTimeouts(const http::Timeouts& value) { timeouts() = value; }

}  // namespace cfdi::pac::mysuite
