#include "platform/mail/mime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/fs/file_io.h"
#include "platform/mail/errors.h"
#include "platform/runtime/utf8.h"

namespace mail {
namespace {

constexpr std::size_t LineLimit = 76;

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += n > 1 ? alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? alphabet[v & 63] : '=';
    }
    return out;
}

std::string base64Lines(std::string_view bytes) {
    const std::string text = base64(bytes);
    std::string out;
    out.reserve(text.size() + text.size() / LineLimit * 2 + 2);
    for (std::size_t i = 0; i < text.size(); i += LineLimit) out += text.substr(i, LineLimit) + "\r\n";
    return out;
}

bool isPlainAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f) return false;
    return true;
}

// Header values are one line: a line break in a subject or name must not start a new header.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return out;
}

// UTF-8 encoded words of at most 39 bytes each (whole characters), so every header line stays
// under the usual 78 columns; the words are folded onto continuation lines.
std::string encodedWords(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t take = runtime::utf8::prefix(text, 39).size();
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(0, take)) + "?=";
        text.remove_prefix(take);
    }
    return out;
}

std::string unstructured(std::string_view text, std::size_t room) {
    const std::string line = oneLine(text);
    if (isPlainAscii(line) && line.size() <= room && line.find("=?") == std::string::npos) return line;
    return encodedWords(line);
}

std::string displayName(const std::string& name) {
    const std::string line = oneLine(name);
    if (!isPlainAscii(line) || line.find("=?") != std::string::npos) return encodedWords(line);
    std::string quoted = "\"";
    for (char c : line) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string formatAddress(const Address& a) {
    return a.name.empty() ? a.address : displayName(a.name) + " <" + a.address + ">";
}

std::string addressHeader(std::string_view field, std::string_view list) {
    std::string header(field);
    header += ": ";
    std::size_t lineLength = header.size();
    bool first = true;
    for (const auto& entry : splitAddressList(list)) {
        const std::string formatted = formatAddress(parseAddress(entry));
        if (!first) {
            header += ",";
            ++lineLength;
            if (lineLength + 1 + formatted.size() > LineLimit) {
                header += "\r\n";
                lineLength = 0;
            }
            header += " ";
            ++lineLength;
        }
        header += formatted;
        const auto lastBreak = formatted.rfind('\n');
        lineLength = lastBreak == std::string::npos ? lineLength + formatted.size() : formatted.size() - lastBreak - 1;
        first = false;
    }
    return header + "\r\n";
}

std::string randomHex(std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(device()) & 0xff;
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string dateHeader() {
    static constexpr std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000\r\n", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string messageId(const std::string& from) {
    std::string domain = "localhost";
    if (!from.empty()) {
        const std::string address = parseAddress(from).address;
        domain = address.substr(address.find('@') + 1);
    }
    return "Message-ID: <" + randomHex(16) + "@" + domain + ">\r\n";
}

// Canonical text for a MIME text part: every line break CR LF.
std::string crlfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 40);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

std::string bodyPart(const Message& message) {
    return std::string("Content-Type: ") + (message.html ? "text/html" : "text/plain") +
           "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(crlfLines(message.body));
}

std::string contentType(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, const char*> types[] = {
        {".pdf", "application/pdf"}, {".xml", "application/xml"}, {".html", "text/html"}, {".htm", "text/html"},
        {".txt", "text/plain"},      {".csv", "text/csv"},        {".png", "image/png"},  {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},     {".gif", "image/gif"},       {".zip", "application/zip"},
    };
    for (const auto& [ext, type] : types)
        if (extension == ext) return type;
    return "application/octet-stream";
}

// A file name as a parameter: quoted ASCII, else RFC 2231 UTF-8 for the disposition and an
// encoded word for the older "name" parameter, which many programs still read.
std::string nameParameter(const std::string& name, const char* parameter, bool extended) {
    const std::string line = oneLine(name);
    if (isPlainAscii(line) && line.find_first_of("\"\\") == std::string::npos)
        return std::string(parameter) + "=\"" + line + "\"";
    if (!extended) {
        std::string words = encodedWords(line);
        for (std::size_t p; (p = words.find("\r\n ")) != std::string::npos;) words.replace(p, 3, " ");
        return std::string(parameter) + "=\"" + words + "\"";
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : line) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return std::string(parameter) + "*=UTF-8''" + encoded;
}

}  // namespace

void checkAttachment(const std::string& path) {
    // An empty path names no file: the clerk is told what is wrong with the list itself.
    if (path.empty())
        throw automation::AutomationError(errors::AttachmentNotFound,
                                          "El correo lleva un archivo adjunto sin nombre; revise la lista de archivos "
                                          "adjuntos y vuelva a intentar.")
            .saidForTheClerk();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return;
    if (ec == std::errc::permission_denied)
        automation::raiseAbout(automation::errors::PermissionDenied, "Permission denied (" + path + ")", path);
    automation::raiseAbout(errors::AttachmentNotFound, "Cannot find the attachment '" + path + "'.", path);
}

namespace {

std::string readAttachment(const std::string& path) {
    checkAttachment(path);
    // A file that is there but cannot be read is told as such, by the file layer, naming it.
    return fs::readFile(path);
}

std::string attachmentPart(const std::string& path) {
    const std::string content = readAttachment(path);
    const std::string name = std::filesystem::path(path).filename().string();
    return "Content-Type: " + contentType(path) + ";\r\n " + nameParameter(name, "name", false) +
           "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n " +
           nameParameter(name, "filename", true) + "\r\n\r\n" + base64Lines(content);
}

}  // namespace

std::string composeMime(const Message& message, const MimeOptions& options) {
    std::string text = dateHeader();
    if (!options.from.empty()) text += addressHeader("From", options.from);
    if (!splitAddressList(message.to).empty()) text += addressHeader("To", message.to);
    if (!splitAddressList(message.cc).empty()) text += addressHeader("Cc", message.cc);
    if (options.draft && !splitAddressList(message.bcc).empty()) text += addressHeader("Bcc", message.bcc);
    text += "Subject: " + unstructured(message.subject, LineLimit - 9) + "\r\n";
    text += messageId(options.from);
    text += "MIME-Version: 1.0\r\n";
    if (options.draft) text += "X-Unsent: 1\r\n";

    if (message.attachments.empty()) return text + bodyPart(message);

    // Base64 lines never hold "=_", so the boundary cannot occur inside a part.
    const std::string boundary = "=_part_" + randomHex(12);
    text += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    text += "This is a multi-part message in MIME format.\r\n";
    text += "--" + boundary + "\r\n" + bodyPart(message);
    for (const auto& path : message.attachments) text += "--" + boundary + "\r\n" + attachmentPart(path);
    return text + "--" + boundary + "--\r\n";
}

}  // namespace mail
