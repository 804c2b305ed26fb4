#include "cfdi/pac/mysuite/answer.h"

#include <charconv>

#include "core/base64.h"
#include "platform/automation/error.h"

namespace cfdi::pac::mysuite {

namespace {

constexpr std::string_view ResultRoot = "/soap:Envelope/soap:Body/RequestTransactionResponse/RequestTransactionResult/";
constexpr std::string_view FaultPath = "/soap:Envelope/soap:Body/soap:Fault/faultstring";
constexpr int ElementMissing = automation::errors::ObjectError + 0x2501;
constexpr int NotADate = 13;  // type mismatch, as reading a text that is no date raises

std::string select(const xml::Document& document, std::string_view path) {
    xml::Node node;
    if (document.documentElement()) node = document.node().selectSingleNode(path);
    // The clerk reads which datum is missing, never the path into the answer.
    if (!node) {
        const std::string_view name = path.substr(path.rfind('/') + 1);
        automation::raise(ElementMissing, "La respuesta de MySuite no trae el dato «" + std::string(name) + "»");
    }
    return node.text();
}

std::vector<xml::Node> childElements(const xml::Node& node) {
    std::vector<xml::Node> elements;
    for (const auto& child : node.childNodes())
        if (child.nodeType() == xml::NodeType::Element) elements.push_back(child);
    return elements;
}

int number(std::string_view text, std::size_t from, std::size_t length) {
    int value = 0;
    if (from + length > text.size()) automation::raise(NotADate, "Type mismatch");
    const char* begin = text.data() + from;
    auto [end, error] = std::from_chars(begin, begin + length, value);
    if (error != std::errc() || end != begin + length) automation::raise(NotADate, "Type mismatch");
    return value;
}

}  // namespace

Answer::Answer(std::string_view text) { document_.loadXML(text, {.fromNetwork = true}); }

std::string Answer::text(std::string_view path) const { return select(document_, std::string(ResultRoot) + std::string(path)); }

std::string Answer::faultText() const { return select(document_, FaultPath); }

bool Answer::failed() const {
    const std::string flag = text(paths::Result);
    return flag == "false" || flag.empty();
}

std::string Answer::errorText() const {
    if (text(paths::Result).empty()) return faultText();
    return text(paths::Description) + "\r\n" + text(paths::Hint) + "\r\n" + text(paths::Data);
}

namespace {

constexpr const char* StampedBeforeCode = "307";

// The text of a path, or "" when the answer lacks it.
std::string optionalText(const Answer& answer, std::string_view path) {
    try {
        return answer.text(path);
    } catch (const automation::AutomationError&) {
        return {};
    }
}

}  // namespace

bool Answer::stampedBefore() const { return optionalText(*this, paths::Code) == StampedBeforeCode; }

bool Answer::carriesStamp() const { return !optionalText(*this, paths::ResponseData1).empty(); }

std::string timeStampText(std::string_view stamp) {
    std::string out(stamp.substr(0, 10));
    out += ' ';
    if (stamp.size() > 11) out += stamp.substr(11);
    return out;
}

runtime::Date readDateTime(std::string_view text) {
    // "YYYY-MM-DD hh:mm:ss"; anything after the seconds (fractions) is not part of it.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        automation::raise(NotADate, "Type mismatch");
    const int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
    const int hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > runtime::lastDayOfMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        automation::raise(NotADate, "Type mismatch");
    return runtime::fromCivil(year, month, day, hour, minute, second);
}

runtime::Date timeStampDate(std::string_view stamp) { return readDateTime(timeStampText(stamp)); }

std::string foundDocumentsText(std::string_view base64) {
    return core::bytesToUnicode(core::decodeBase64ToBytes(base64));
}

xml::Document parseFoundDocuments(std::string text, bool cleanAndDeclare) {
    if (cleanAndDeclare) {
        std::string cleaned;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            else cleaned += text[i];
        }
        text = "<?xml version='1.0' encoding='utf-8'?>" + cleaned;
    }
    return xml::Document::parse(text, {.fromNetwork = true});
}

std::optional<std::string> uuidIssuedOn(const xml::Document& found, long count, const std::string& date) {
    if (!found.documentElement()) return std::nullopt;
    long seen = 0;
    for (const auto& doc : childElements(found.documentElement())) {
        if (doc.nodeName() != "doc") continue;
        if (seen++ >= count) break;
        const auto children = childElements(doc);
        if (children.size() < 7) continue;
        if (children[6].text().substr(0, 10) == date) return children[2].text();
    }
    return std::nullopt;
}

}  // namespace cfdi::pac::mysuite
