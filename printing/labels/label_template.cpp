#include "printing/labels/label_template.h"

#include "platform/fs/file_io.h"
#include "platform/runtime/utf8.h"
#include "printing/labels/replace_text.h"

namespace labels {

namespace {

// Bytes of the last `count` UTF-8 characters of the text.
std::size_t tailBytes(std::string_view text, std::size_t count) {
    std::size_t at = text.size();
    while (count > 0 && at > 0) {
        --at;
        if (!runtime::utf8::isContinuation(text[at])) --count;
    }
    return text.size() - at;
}

}  // namespace

std::string readLabelTemplate(const std::filesystem::path& file) {
    const std::string content = fs::readCp1252(file);
    std::string text;
    std::size_t start = 0;
    while (start < content.size()) {
        const auto cr = content.find('\r', start);
        if (cr == std::string::npos) {
            text.append(content, start).append("||");
            break;
        }
        text.append(content, start, cr - start).append("||");
        start = cr + 1;
        if (start < content.size() && content[start] == '\n') ++start;
    }
    return text;
}

std::string fillLabel(std::string_view templateText, const ColumnValue& valueOf) {
    std::string label;
    std::size_t from = 0;
    while (true) {
        const auto open = templateText.find('[', from);
        if (open == std::string_view::npos) break;
        const auto close = templateText.find(']', open + 1);
        if (close == std::string_view::npos) break;
        label.append(templateText, from, open - from);
        const std::string column(templateText.substr(open + 1, close - open - 1));
        if (auto value = valueOf(column))
            label += *value;
        else
            label.append(templateText, open, close - open + 1);
        from = close + 1;
    }
    label.append(templateText, from);
    return label;
}

std::string finishLabel(std::string_view filled) {
    std::string label(filled.substr(0, filled.size() - tailBytes(filled, 2)));
    label = replaceAll(label, "||", "\r\n");
    std::erase(label, '{');
    std::erase(label, '}');
    return label;
}

}  // namespace labels
