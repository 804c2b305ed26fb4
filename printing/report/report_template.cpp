#include "printing/report/report_template.h"

#include <fstream>
#include <iterator>

#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"
#include "printing/report/tag_index.h"
#include "printing/report/text_search.h"

namespace report {

using automation::errors::InvalidCall;

namespace {

[[noreturn]] void refuse(const std::string& why) { automation::raise(automation::errors::ObjectError, why); }

// The text between a start tag found at s and an end tag found at e; empty when either is missing.
std::string textBetween(std::string_view text, std::size_t s, std::size_t startSize, std::size_t e) {
    if (s == npos || e == npos) return {};
    auto from = s + startSize;
    if (e < from) automation::raise(InvalidCall, "Invalid procedure call or argument");
    return std::string(text.substr(from, e - from));
}

// "[SUM(" and "[FORMAT(SUM(" anywhere in a group body, in the order they stand.
void registerSums(ReportTemplate& t, Section& section, std::string_view body) {
    static constexpr std::string_view sum = "[SUM(", formatSum = "[FORMAT(SUM(";
    std::size_t q = 0;
    for (;;) {
        auto a = findNoCase(body, sum, q), b = findNoCase(body, formatSum, q);
        if (a == npos && b == npos) return;
        auto tagStart = std::min(a, b);
        q = a < b ? a + sum.size() : b + formatSum.size();
        auto close = body.find(')', q);
        if (close == npos)
            refuse("Falta el paréntesis de cierre en la etiqueta de suma \"" + std::string(body.substr(tagStart, 40)) +
                   "\" de la plantilla.");
        std::string name(body.substr(q, close - q));
        t.SumsUsed = true;
        if (trimBlanks(name).empty() || section.sums().item(automation::Variant(name))) continue;
        section.sums().add(name, name)->Name = name;
    }
}

// One run over the group markers of one kind ("<GROUPH" or "<GROUPF"); returns the end marker
// of the last group found, empty when there is none.
std::string parseGroups(ReportTemplate& t, std::string_view text, std::string_view keyword, bool header) {
    auto first = findNoCase(text, keyword);
    if (first == npos) return {};
    std::string endKeyword = "</" + std::string(keyword.substr(1)) + " ";
    const TagIndex starts(text, keyword), ends(text, endKeyword);
    std::string_view rest = text.substr(first);
    for (;;) {
        auto nameStart = keyword.size() + 1;
        auto close = rest.find('>');
        if (rest.size() <= keyword.size() || rest[keyword.size()] != ' ' || close == npos)
            refuse("La marca de grupo \"" + std::string(rest.substr(0, std::min<std::size_t>(rest.size(), 40))) +
                   "\" de la plantilla está incompleta.");
        auto nameEnd = std::min(rest.find(' ', nameStart), close);
        std::string name(rest.substr(nameStart, nameEnd - nameStart));
        std::string field = nameEnd < close ? trimBlanks(rest.substr(nameEnd, close - nameEnd)) : std::string();
        if (name.empty()) refuse("Una marca de grupo de la plantilla no tiene nombre.");
        if (equalsNoCase(name, "Report") || equalsNoCase(name, "DETAIL"))
            refuse("El nombre de grupo \"" + name + "\" de la plantilla está reservado.");
        if (!db::isPlainName(field))
            refuse("El grupo \"" + name + "\" de la plantilla usa la columna \"" + field +
                   "\", que no es un nombre de columna válido.");

        Section* section = t.sections.item(name);
        if (!section) section = &t.sections.add(name, name);
        section->Name = name;
        section->FieldGroup = field;
        section->GroupType = GroupSection;
        // Each group's tags are looked up from where its marker stands, as TextBetweenTags(rest, ...)
        // would find them, without a pass over the rest of the template per group.
        const std::size_t offset = static_cast<std::size_t>(rest.data() - text.data());
        const std::string startTag = std::string(keyword) + " " + name + " " + field + ">";
        std::string body = textBetween(text, starts.find(startTag, offset), startTag.size(),
                                       ends.find(endKeyword + name + ">", offset));
        registerSums(t, *section, body);
        (header ? section->TextHeader : section->TextFooter) = std::move(body);

        auto next = findNoCase(rest, keyword, 1);
        if (next == npos) return endKeyword + name + ">";
        rest = rest.substr(next);
    }
}

}  // namespace

std::string readTemplateText(const std::filesystem::path& file) {
    // The file layer raises what kept the template from being read (missing, no permission, a
    // disk fault) with the file as its subject, so that the clerk is told which file and why.
    const std::string raw = fs::readFile(file);
    std::string joined;
    joined.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            continue;
        }
        joined.push_back(raw[i]);
    }
    return runtime::cp1252ToUtf8(joined);
}

std::string TextBetweenTags(std::string_view text, std::string_view startTag, std::string_view endTag) {
    return textBetween(text, findNoCase(text, startTag), startTag.size(), findNoCase(text, endTag));
}

ReportTemplate parseTemplate(std::string_view text) {
    ReportTemplate t;
    Section& report = t.sections.add("Report", "Report");
    report.Name = "Report";
    report.GroupType = ReportSection;
    auto headerEnd = findNoCase(text, "<GROUPH");
    if (headerEnd == npos) headerEnd = findNoCase(text, "<DETAIL");
    report.TextHeader = std::string(text.substr(0, std::min(headerEnd, text.size())));

    std::string lastEndMarker = parseGroups(t, text, "<GROUPH", true);

    if (auto detail = findNoCase(text, "<DETAIL>"); detail != npos) {
        Section& section = t.sections.add("DETAIL", "DETAIL");
        section.Name = "DETAIL";
        section.GroupType = DetailSection;
        section.TextHeader = TextBetweenTags(text.substr(detail), "<DETAIL>", "</DETAIL>");
        lastEndMarker = "</DETAIL>";
    }

    if (auto footerEnd = parseGroups(t, text, "<GROUPF", false); !footerEnd.empty()) lastEndMarker = footerEnd;

    // The report footer follows the last end marker, as written when it is (letter case
    // included), else in any case; a template without end markers has none.
    if (!lastEndMarker.empty()) {
        auto at = text.find(lastEndMarker);
        if (at == npos) at = findNoCase(text, lastEndMarker);
        if (at != npos) report.TextFooter = std::string(text.substr(at + lastEndMarker.size()));
    }
    return t;
}

ReportTemplate parseTemplateFile(const std::filesystem::path& file) { return parseTemplate(readTemplateText(file)); }

}  // namespace report
