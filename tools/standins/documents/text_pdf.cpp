#include "tools/standins/documents/text_pdf.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/runtime/utf8.h"

namespace standins {

namespace {

constexpr int LinesPerPage = 60;
constexpr int FirstLineY = 800;
constexpr int LineHeight = 12;
constexpr std::size_t LongestLine = 110;  // what fits across the page at this size

// A PDF literal string: Latin-1 bytes, with the three characters that need it escaped.
std::string pdfString(const std::string& utf8) {
    std::string out = "(";
    std::size_t printed = 0;
    for (std::size_t i = 0; i < utf8.size() && printed < LongestLine; ++printed) {
        const runtime::utf8::Character c = runtime::utf8::read(utf8, i, runtime::utf8::Form::Loose);
        i += c.broken ? 1 : c.size;
        const unsigned code = c.broken || c.size > 2 || c.code > 0xFF ? '?' : static_cast<unsigned>(c.code);
        if (code == '(' || code == ')' || code == '\\') out += '\\';
        out += static_cast<char>(code);
    }
    return out + ")";
}

std::string pageContent(const std::vector<std::string>& lines, std::size_t first) {
    std::string content = "BT /F1 9 Tf " + std::to_string(LineHeight) + " TL 40 " + std::to_string(FirstLineY) + " Td\n";
    for (std::size_t i = first; i < lines.size() && i < first + LinesPerPage; ++i)
        content += pdfString(lines[i]) + " Tj T*\n";
    return content + "ET\n";
}

}  // namespace

std::string textPdf(const std::vector<std::string>& lines) {
    std::vector<std::string> objects;  // object n is objects[n - 1]
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("");  // the page tree, once the pages are known
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string kids;
    int pages = 0;
    for (std::size_t first = 0; first < lines.size() || pages == 0; first += LinesPerPage) {
        const std::string content = pageContent(lines, first);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        const std::size_t contentObject = objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(contentObject) + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
        ++pages;
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
}

std::vector<std::string> htmlLines(std::string_view html) {
    static const std::pair<std::string_view, std::string_view> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    static const std::string_view breaking[] = {"br", "/p", "/tr", "/h1", "/h2", "/h3", "/div", "/li", "/table", "/pre"};
    std::vector<std::string> lines;
    std::string line;
    const auto endLine = [&] {
        if (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
    };
    const auto addText = [&](char c) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    };
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            if (end == std::string_view::npos) break;
            // The tag's name, with the "/" of a closing tag: "br" of "<br/>", "/tr" of "</tr>".
            std::string name = i + 1 < end && html[i + 1] == '/' ? "/" : "";
            for (std::size_t j = i + 1 + name.size(); j < end && std::isalnum(static_cast<unsigned char>(html[j])); ++j)
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j])));
            for (const auto tag : breaking)
                if (name == tag) endLine();
            if (name == "/td" || name == "/th") addText(' ');
            i = end + 1;
            continue;
        }
        if (html[i] == '&') {
            bool resolved = false;
            for (const auto& [entity, text] : entities) {
                if (html.substr(i, entity.size()) == entity) {
                    for (char c : text) addText(c);
                    i += entity.size();
                    resolved = true;
                    break;
                }
            }
            if (resolved) continue;
        }
        addText(html[i++]);
    }
    endLine();
    return lines;
}

}  // namespace standins
