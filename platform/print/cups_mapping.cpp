#include "platform/print/cups_mapping.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/runtime/utf8.h"

namespace print::cups_mapping {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitList(std::string_view list) {
    std::vector<std::string_view> items;
    while (!list.empty()) {
        auto comma = list.find(',');
        auto item = trim(list.substr(0, comma));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<long> wholeNumber(std::string_view text) {
    text = trim(text);
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

struct Reason {
    std::string_view keyword;
    std::int32_t bits;
};

constexpr std::array printerReasons{
    Reason{"paused", printer_status::Paused},
    Reason{"moving-to-paused", printer_status::Paused},
    Reason{"media-jam", printer_status::PaperJam},
    Reason{"media-empty", printer_status::PaperOut},
    Reason{"media-needed", printer_status::PaperOut},
    Reason{"toner-low", printer_status::TonerLow},
    Reason{"marker-supply-low", printer_status::TonerLow},
    Reason{"toner-empty", printer_status::NoToner},
    Reason{"marker-supply-empty", printer_status::NoToner},
    Reason{"door-open", printer_status::DoorOpen},
    Reason{"cover-open", printer_status::DoorOpen},
    Reason{"interlock-open", printer_status::DoorOpen},
    Reason{"offline", printer_status::Offline},
    Reason{"output-area-full", printer_status::OutputBinFull},
    Reason{"spool-area-full", printer_status::OutOfMemory},
    Reason{"timed-out", printer_status::ServerUnknown},
    Reason{"shutdown", printer_status::NotAvailable},
    Reason{"deactivated", printer_status::NotAvailable},
    Reason{"cups-waiting-for-job-completed", printer_status::Waiting},
};

constexpr std::array jobReasons{
    Reason{"job-incoming", job_status::Spooling},
    Reason{"job-data-insufficient", job_status::Spooling},
    Reason{"processing-to-stop-point", job_status::Deleting},
    Reason{"cups-held-for-authentication", job_status::UserIntervention},
};

struct PaperSize {
    std::int16_t code;
    std::string_view formName;
    std::string_view pwgName;
    std::string_view legacyName;
    std::int16_t width;
    std::int16_t length;
};

constexpr std::array paperSizes{
    PaperSize{1, "Letter", "na_letter_8.5x11in", "letter", 2159, 2794},
    PaperSize{3, "Tabloid", "na_ledger_11x17in", "tabloid", 2794, 4318},
    PaperSize{5, "Legal", "na_legal_8.5x14in", "legal", 2159, 3556},
    PaperSize{6, "Statement", "na_invoice_5.5x8.5in", "statement", 1397, 2159},
    PaperSize{7, "Executive", "na_executive_7.25x10.5in", "executive", 1842, 2667},
    PaperSize{8, "A3", "iso_a3_297x420mm", "a3", 2970, 4200},
    PaperSize{9, "A4", "iso_a4_210x297mm", "a4", 2100, 2970},
    PaperSize{11, "A5", "iso_a5_148x210mm", "a5", 1480, 2100},
    PaperSize{12, "B4 (JIS)", "jis_b4_257x364mm", "b4", 2570, 3640},
    PaperSize{13, "B5 (JIS)", "jis_b5_182x257mm", "b5", 1820, 2570},
    PaperSize{14, "Folio", "na_foolscap_8.5x13in", "folio", 2159, 3302},
    PaperSize{20, "Envelope #10", "na_number-10_4.125x9.5in", "env10", 1048, 2413},
    PaperSize{27, "Envelope DL", "iso_dl_110x220mm", "envdl", 1100, 2200},
    PaperSize{28, "Envelope C5", "iso_c5_162x229mm", "envc5", 1620, 2290},
    PaperSize{37, "Envelope Monarch", "na_monarch_3.875x7.5in", "envmonarch", 984, 1905},
    PaperSize{70, "A6", "iso_a6_105x148mm", "a6", 1050, 1480},
};

// "210x297mm", "8.5x11in", "100x50cm" or, after "Custom.", plain points "288x432".
std::optional<std::pair<double, double>> dimensions(std::string_view text, bool pointsByDefault) {
    double factor = 0;
    if (endsWith(text, "mm")) {
        factor = 10.0;
        text.remove_suffix(2);
    } else if (endsWith(text, "cm")) {
        factor = 100.0;
        text.remove_suffix(2);
    } else if (endsWith(text, "in")) {
        factor = 254.0;
        text.remove_suffix(2);
    } else if (endsWith(text, "pt")) {
        factor = 254.0 / 72.0;
        text.remove_suffix(2);
    } else if (pointsByDefault) {
        factor = 254.0 / 72.0;
    } else {
        return std::nullopt;
    }
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto width = decimalNumber(text.substr(0, x));
    auto length = decimalNumber(text.substr(x + 1));
    if (!width || !length || *width <= 0 || *length <= 0) return std::nullopt;
    return std::pair{*width * factor, *length * factor};
}

std::int16_t tenths(double value) { return static_cast<std::int16_t>(std::min(std::lround(value), 32767L)); }

Paper fromTable(const PaperSize& size) { return {size.code, std::string(size.formName), size.width, size.length}; }

Paper fromDimensions(std::string_view media, double width, double length) {
    for (const auto& size : paperSizes)
        if (std::abs(size.width - width) <= 2 && std::abs(size.length - length) <= 2) return fromTable(size);
    return {devmode::PaperUser, std::string(media), tenths(width), tenths(length)};
}

std::string truncatedName(std::string_view name) {
    constexpr std::size_t limit = 31;  // the record's 32-byte field with its closing NUL
    return std::string(runtime::utf8::prefix(name, limit));
}

// A printer-state-reasons keyword: its condition and whether it only reports or warns.
struct ReasonSeverity {
    std::string_view condition;
    bool minor = false;
    bool error = false;
};

ReasonSeverity severityOf(std::string_view reason) {
    for (std::string_view severity : {"-report", "-warning", "-error"}) {
        if (endsWith(reason, severity)) {
            reason.remove_suffix(severity.size());
            return {reason, severity != "-error", severity == "-error"};
        }
    }
    return {reason, false, false};
}

std::int32_t conditionBits(std::string_view condition) {
    std::int32_t bits = 0;
    for (const auto& r : printerReasons)
        if (r.keyword == condition) bits |= r.bits;
    return bits;
}

}  // namespace

std::int32_t printerStatus(int state, std::string_view reasons, bool acceptingJobs) {
    std::int32_t status = 0;
    if (state == 4) status |= printer_status::Printing;
    if (state == 5) status |= printer_status::Paused;
    if (!acceptingJobs) status |= printer_status::NotAvailable;
    for (std::string_view reason : splitList(reasons)) {
        const ReasonSeverity r = severityOf(reason);
        const std::int32_t bits = conditionBits(r.condition);
        status |= bits;
        if (bits == 0 && r.error) status |= printer_status::Error;
    }
    return status;
}

std::int32_t printerWarnings(std::string_view reasons) {
    std::int32_t minor = 0, major = 0;
    for (std::string_view reason : splitList(reasons)) {
        const ReasonSeverity r = severityOf(reason);
        (r.minor && r.condition != "offline" ? minor : major) |= conditionBits(r.condition);
    }
    return minor & ~major;
}

std::int32_t jobStatus(int state, std::string_view reasons) {
    std::int32_t status = 0;
    switch (state) {
    case 4: status = job_status::Paused; break;
    case 5: status = job_status::Printing; break;
    case 6: status = job_status::Error; break;
    case 7: status = job_status::Deleted; break;
    case 8: status = job_status::Error; break;
    case 9: status = job_status::Printed; break;
    default: break;
    }
    for (std::string_view reason : splitList(reasons))
        for (const auto& r : jobReasons)
            if (r.keyword == reason) status |= r.bits;
    return status;
}

std::string portName(std::string_view deviceUri) {
    if (lowered(deviceUri.substr(0, 5)) == "file:") return "FILE:" + std::string(deviceUri.substr(5));
    return std::string(deviceUri);
}

Paper paper(std::string_view media) {
    media = trim(media);
    if (lowered(media.substr(0, 7)) == "custom.") {
        if (auto size = dimensions(media.substr(7), true)) return fromDimensions(media, size->first, size->second);
        return {};
    }
    const std::string name = lowered(media);
    const bool selfDescribing = name.find('_') != std::string::npos;
    // Legacy variants such as "A4.Borderless" are the size they start with.
    const std::string legacy = selfDescribing ? std::string() : name.substr(0, name.find('.'));
    for (const auto& size : paperSizes)
        if (name == size.pwgName || legacy == size.legacyName) return fromTable(size);
    // A self-describing name: class_name_WxHunit.
    auto underscore = media.find_last_of('_');
    if (underscore != std::string_view::npos)
        if (auto size = dimensions(media.substr(underscore + 1), false))
            return fromDimensions(media, size->first, size->second);
    return {};
}

DeviceSettings deviceSettings(const Options& options, std::string_view deviceName) {
    const auto value = [&options](std::string_view key) -> std::optional<std::string> {
        for (const std::string& name : {std::string(key), std::string(key) + "-default"})
            if (auto it = options.find(name); it != options.end() && !it->second.empty()) return it->second;
        return std::nullopt;
    };
    const auto either = [&value](std::string_view ipp, std::string_view ppd) {
        auto found = value(ipp);
        return found ? found : value(ppd);
    };

    DeviceSettings settings;
    settings.present = true;
    settings.deviceName = truncatedName(deviceName);
    settings.specVersion = devmode::SpecVersion;

    if (auto media = either("media", "PageSize")) {
        for (std::string_view item : splitList(*media)) {
            Paper found = paper(item);
            if (found.code == 0) continue;
            settings.paperSize = found.code;
            settings.formName = truncatedName(found.formName);
            settings.paperWidth = found.width;
            settings.paperLength = found.length;
            settings.fields |= devmode::field::PaperSize | devmode::field::FormName;
            if (found.code == devmode::PaperUser) settings.fields |= devmode::field::PaperWidth | devmode::field::PaperLength;
            break;
        }
    }

    if (auto orientation = value("orientation-requested")) {
        const std::string mode = lowered(*orientation);
        if (mode == "3" || mode == "6" || mode == "portrait" || mode == "reverse-portrait")
            settings.orientation = devmode::Portrait;
        if (mode == "4" || mode == "5" || mode == "landscape" || mode == "reverse-landscape")
            settings.orientation = devmode::Landscape;
    }
    if (auto landscape = options.find("landscape"); landscape != options.end() && lowered(landscape->second) != "false")
        settings.orientation = devmode::Landscape;
    if (settings.orientation != 0) settings.fields |= devmode::field::Orientation;

    if (auto copies = value("copies")) {
        if (auto n = wholeNumber(*copies); n && *n >= 1 && *n <= 32767) {
            settings.copies = static_cast<std::int16_t>(*n);
            settings.fields |= devmode::field::Copies;
        }
    }

    if (auto color = either("print-color-mode", "ColorModel")) {
        const std::string mode = lowered(*color);
        for (std::string_view mono : {"monochrome", "process-monochrome", "auto-monochrome", "bi-level", "gray",
                                      "grayscale", "kgray", "black", "mono"})
            if (mode == mono) settings.color = devmode::Monochrome;
        for (std::string_view colour : {"color", "rgb", "cmyk", "cmy", "rgbk"})
            if (mode == colour) settings.color = devmode::Color;
        if (settings.color != 0) settings.fields |= devmode::field::Color;
    }

    if (auto sides = either("sides", "Duplex")) {
        const std::string mode = lowered(*sides);
        if (mode == "one-sided" || mode == "none") settings.duplex = devmode::Simplex;
        if (mode == "two-sided-long-edge" || mode == "duplexnotumble") settings.duplex = devmode::DuplexLongEdge;
        if (mode == "two-sided-short-edge" || mode == "duplextumble") settings.duplex = devmode::DuplexShortEdge;
        if (settings.duplex != 0) settings.fields |= devmode::field::Duplex;
    }

    std::optional<std::int16_t> collate;
    if (auto handling = value("multiple-document-handling")) {
        if (*handling == "separate-documents-collated-copies") collate = devmode::CollateTrue;
        if (*handling == "separate-documents-uncollated-copies") collate = devmode::CollateFalse;
    }
    if (auto flag = value("collate")) collate = lowered(*flag) == "true" ? devmode::CollateTrue : devmode::CollateFalse;
    if (collate) {
        settings.collate = *collate;
        settings.fields |= devmode::field::Collate;
    }

    if (auto quality = value("print-quality")) {
        const std::string level = lowered(*quality);
        if (level == "3" || level == "draft") settings.printQuality = devmode::QualityDraft;
        if (level == "4" || level == "normal") settings.printQuality = devmode::QualityMedium;
        if (level == "5" || level == "high") settings.printQuality = devmode::QualityHigh;
        if (settings.printQuality != 0) settings.fields |= devmode::field::PrintQuality;
    }
    if (auto resolution = either("printer-resolution", "Resolution")) {
        std::string_view text = *resolution;
        if (endsWith(text, "dpi")) text.remove_suffix(3);
        auto x = text.find('x');
        auto across = wholeNumber(text.substr(0, x));
        auto down = x == std::string_view::npos ? across : wholeNumber(text.substr(x + 1));
        if (across && down && *across > 0 && *across <= 32767 && *down > 0 && *down <= 32767) {
            settings.printQuality = static_cast<std::int16_t>(*across);
            settings.yResolution = static_cast<std::int16_t>(*down);
            settings.fields |= devmode::field::PrintQuality | devmode::field::YResolution;
        }
    }

    if (auto source = either("media-source", "InputSlot")) {
        std::string name;
        for (char c : lowered(*source))
            if (c != '-' && c != '_' && c != ' ') name += c;
        if (name == "auto" || name == "automatic") settings.defaultSource = devmode::SourceAuto;
        if (name == "manual" || name == "bypasstray" || name == "manualfeed") settings.defaultSource = devmode::SourceManual;
        if (name == "main" || name == "top" || name == "upper" || name == "tray1") settings.defaultSource = devmode::SourceUpper;
        if (name == "bottom" || name == "lower" || name == "tray2") settings.defaultSource = devmode::SourceLower;
        if (name == "envelope") settings.defaultSource = devmode::SourceEnvelope;
        if (settings.defaultSource != 0) settings.fields |= devmode::field::DefaultSource;
    }
    return settings;
}

}  // namespace print::cups_mapping
