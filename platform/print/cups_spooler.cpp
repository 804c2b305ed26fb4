#include "platform/print/cups_spooler.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <map>

#include "platform/automation/error.h"
#include "platform/print/cups_mapping.h"

namespace print {
namespace {

using cups_mapping::Options;

// Owners of what libcups hands out.
class Dests {
public:
    Dests() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Dests() { cupsFreeDests(count_, dests_); }
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;
    int count() const { return count_; }
    cups_dest_t* begin() const { return dests_; }
    cups_dest_t* end() const { return dests_ + count_; }
    cups_dest_t* data() const { return dests_; }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

class Response {
public:
    explicit Response(ipp_t* response) : response_(response) {}
    ~Response() { ippDelete(response_); }
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    ipp_t* get() const { return response_; }

private:
    ipp_t* response_;
};

bool succeeded() { return cupsLastError() <= IPP_STATUS_OK_CONFLICTING; }

std::int32_t codeOf(ipp_status_t status) {
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return spooler_error::InvalidPrinterName;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return spooler_error::AccessDenied;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
        return spooler_error::ServerUnavailable;
    case IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED:
        return spooler_error::NotSupported;
    case IPP_STATUS_ERROR_BAD_REQUEST:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
        return spooler_error::InvalidParameter;
    default:
        return spooler_error::GeneralFailure;
    }
}

[[noreturn]] void raiseLastError() {
    const char* message = cupsLastErrorString();
    const std::int32_t code = codeOf(cupsLastError());
    // libcups tells a daemon that does not answer by a socket error ("Bad file descriptor").
    if (code == spooler_error::ServerUnavailable) throw SpoolerError(code, UnreachableMessage);
    throw SpoolerError(code, message != nullptr && *message != '\0' ? std::string("CUPS: ") + message : errorText(code));
}

// An empty list is either "no printers" or a daemon that did not answer.
void checkDests(const Dests& dests) {
    if (dests.count() == 0 && !succeeded() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) raiseLastError();
}

std::string fullName(const cups_dest_t& dest) {
    std::string name = dest.name;
    if (dest.instance != nullptr) name += std::string("/") + dest.instance;
    return name;
}

cups_dest_t* findDest(const Dests& dests, std::string_view name) {
    if (name.empty()) return nullptr;
    const std::string text(name);
    const auto slash = text.find('/');
    const std::string queue = text.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    // cupsGetDest compares names without regard to letter case.
    return cupsGetDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), dests.count(), dests.data());
}

Options optionsOf(const cups_dest_t& dest) {
    Options options;
    for (int i = 0; i < dest.num_options; ++i) options.emplace(dest.options[i].name, dest.options[i].value);
    return options;
}

std::string option(const Options& options, std::string_view name) {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
}

long number(const Options& options, std::string_view name, long fallback = 0) {
    const std::string text = option(options, name);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' ? fallback : value;
}

std::int32_t clamp32(long long value) { return static_cast<std::int32_t>(std::clamp<long long>(value, 0, INT32_MAX)); }

int printerState(const std::string& state) {
    if (state == "idle") return 3;
    if (state == "processing") return 4;
    if (state == "stopped") return 5;
    char* end = nullptr;
    long value = std::strtol(state.c_str(), &end, 10);
    return state.empty() || *end != '\0' ? 3 : static_cast<int>(value);
}

std::string hostOf(const std::string& uri) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                        &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return {};
    return host;
}

std::string printerUri(const cups_dest_t& dest) {
    if (const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options)) return uri;
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     dest.name);
    return uri;
}

// Jobs waiting or printing per queue (lower-cased name), from one request.
std::map<std::string, std::int32_t> activeJobCounts(const char* queue) {
    cups_job_t* jobs = nullptr;
    int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
    if (count < 0) raiseLastError();
    std::map<std::string, std::int32_t> counts;
    for (int i = 0; i < count; ++i) {
        std::string name = jobs[i].dest != nullptr ? jobs[i].dest : "";
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        ++counts[name];
    }
    cupsFreeJobs(count, jobs);
    return counts;
}

PrinterRecord recordOf(const cups_dest_t& dest, const std::map<std::string, std::int32_t>& jobCounts) {
    const Options options = optionsOf(dest);
    const std::string name = fullName(dest);
    const bool remote = (number(options, "printer-type") & CUPS_PRINTER_REMOTE) != 0;
    const bool shared = option(options, "printer-is-shared") == "true";

    PrinterRecord record;
    record.printerName = name;
    record.comment = option(options, "printer-info");
    record.location = option(options, "printer-location");
    record.driverName = option(options, "printer-make-and-model");
    const std::string deviceUri = option(options, "device-uri");
    record.portName = cups_mapping::portName(deviceUri.empty() ? option(options, "printer-uri-supported") : deviceUri);
    if (remote) {
        const std::string host = hostOf(option(options, "printer-uri-supported"));
        if (!host.empty()) record.serverName = "\\\\" + host;
    }
    if (shared) record.shareName = dest.name;
    record.attributes = (dest.is_default ? printer_attribute::Default : 0) | (shared ? printer_attribute::Shared : 0) |
                        (remote ? printer_attribute::Network : printer_attribute::Local);
    const std::string reasons = option(options, "printer-state-reasons");
    record.status = cups_mapping::printerStatus(printerState(option(options, "printer-state")), reasons,
                                                option(options, "printer-is-accepting-jobs") != "false");
    record.warnings = cups_mapping::printerWarnings(reasons);
    std::string key = dest.name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (auto it = jobCounts.find(key); it != jobCounts.end()) record.jobs = it->second;
    record.defaultPriority = clamp32(number(options, "job-priority"));
    record.devMode = cups_mapping::deviceSettings(options, name);
    return record;
}

// An attribute's value as text; enums and integers as their numbers.
std::string attributeText(ipp_attribute_t* attribute) {
    switch (ippGetValueTag(attribute)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM:
        return std::to_string(ippGetInteger(attribute, 0));
    case IPP_TAG_BOOLEAN:
        return ippGetBoolean(attribute, 0) ? "true" : "false";
    default: {
        char text[2048];
        ippAttributeString(attribute, text, sizeof text);
        return text;
    }
    }
}

JobRecord jobOf(const Options& job, const cups_dest_t& dest, std::int32_t position) {
    JobRecord record;
    record.id = clamp32(number(job, "job-id"));
    record.printerName = fullName(dest);
    record.document = option(job, "job-name");
    record.userName = option(job, "job-originating-user-name");
    record.machineName = option(job, "job-originating-host-name");
    record.datatype = option(job, "document-format");
    record.driverName = cupsGetOption("printer-make-and-model", dest.num_options, dest.options) != nullptr
                            ? cupsGetOption("printer-make-and-model", dest.num_options, dest.options)
                            : "";
    record.statusText = option(job, "job-printer-state-message");
    const int state = static_cast<int>(number(job, "job-state", 3));
    record.status = cups_mapping::jobStatus(state, option(job, "job-state-reasons"));
    record.priority = clamp32(number(job, "job-priority"));
    record.position = position;
    record.totalPages = clamp32(number(job, "job-impressions", number(job, "job-media-sheets")));
    record.pagesPrinted =
        clamp32(number(job, "job-impressions-completed", number(job, "job-media-sheets-completed")));
    record.size = clamp32(static_cast<long long>(number(job, "job-k-octets")) * 1024);
    record.submitted = std::chrono::sys_seconds(std::chrono::seconds(number(job, "time-at-creation")));
    const long started = number(job, "time-at-processing");
    if (state == 5 && started > 0)
        record.time = clamp32((static_cast<long long>(std::time(nullptr)) - started) * 1000);
    record.devMode = cups_mapping::deviceSettings(job, record.printerName);
    return record;
}

constexpr const char* jobAttributes[] = {
    "job-id", "job-name", "job-originating-user-name", "job-originating-host-name", "document-format",
    "job-printer-state-message", "job-state", "job-state-reasons", "job-priority", "job-impressions",
    "job-media-sheets", "job-impressions-completed", "job-media-sheets-completed", "job-k-octets",
    "time-at-creation", "time-at-processing", "copies", "media", "orientation-requested", "sides",
    "print-color-mode", "print-quality", "printer-resolution", "multiple-document-handling", "media-source",
};

// One request that answers with a status only.
bool simpleRequest(ipp_op_t operation, const std::string& printerUri, std::int32_t jobId, const char* resource) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    if (jobId > 0) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    Response response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, resource));
    return response.get() != nullptr && succeeded();
}

}  // namespace

std::vector<PrinterRecord> CupsSpooler::printers() {
    Dests dests;
    checkDests(dests);
    std::vector<PrinterRecord> records;
    if (dests.count() == 0) return records;
    const auto counts = activeJobCounts(nullptr);
    for (const auto& dest : dests) records.push_back(recordOf(dest, counts));
    return records;
}

std::string CupsSpooler::defaultPrinter() {
    Dests dests;
    checkDests(dests);
    for (const auto& dest : dests)
        if (dest.is_default) return fullName(dest);
    return {};
}

bool CupsSpooler::setDefaultPrinter(std::string_view name) {
    Dests dests;
    checkDests(dests);
    cups_dest_t* target = findDest(dests, name);
    if (name.empty()) {
        for (const auto& dest : dests)
            if (dest.is_default) return true;
        target = dests.count() > 0 ? dests.data() : nullptr;
    }
    if (target == nullptr) return false;
    for (auto& dest : dests) dest.is_default = &dest == target ? 1 : 0;
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.data()) != 0) raiseLastError();
    // LPDEST and PRINTER in the environment outrank the saved default.
    return samePrinterName(defaultPrinter(), fullName(*target));
}

std::optional<PrinterRecord> CupsSpooler::findPrinter(std::string_view name) {
    Dests dests;
    checkDests(dests);
    const cups_dest_t* dest = findDest(dests, name);
    if (dest == nullptr) return std::nullopt;
    return recordOf(*dest, activeJobCounts(dest->name));
}

std::vector<JobRecord> CupsSpooler::jobs(std::string_view printer) {
    Dests dests;
    checkDests(dests);
    const cups_dest_t* dest = findDest(dests, printer);
    if (dest == nullptr)
        throw SpoolerError(spooler_error::InvalidPrinterName,
                           errorText(spooler_error::InvalidPrinterName) + " (" + std::string(printer) + ")", std::string(printer));

    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(*dest).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(jobAttributes)), nullptr, jobAttributes);
    Response response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (response.get() == nullptr || !succeeded()) raiseLastError();

    // The answer is one group of attributes per job, in queue order.
    std::vector<JobRecord> records;
    Options job;
    const auto finish = [&] {
        if (!job.empty()) records.push_back(jobOf(job, *dest, static_cast<std::int32_t>(records.size() + 1)));
        job.clear();
    };
    for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
         attribute = ippNextAttribute(response.get())) {
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || ippGetName(attribute) == nullptr) {
            finish();
            continue;
        }
        job.insert_or_assign(ippGetName(attribute), attributeText(attribute));
    }
    finish();
    return records;
}

bool CupsSpooler::controlPrinter(std::string_view printer, PrinterControl command) {
    Dests dests;
    checkDests(dests);
    const cups_dest_t* dest = findDest(dests, printer);
    if (dest == nullptr) return false;
    switch (command) {
    case PrinterControl::Pause:
        return simpleRequest(IPP_OP_PAUSE_PRINTER, printerUri(*dest), 0, "/admin/");
    case PrinterControl::Resume:
        return simpleRequest(IPP_OP_RESUME_PRINTER, printerUri(*dest), 0, "/admin/");
    case PrinterControl::Purge:
        return cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, CUPS_JOBID_ALL, 0) <= IPP_STATUS_OK_CONFLICTING;
    }
    return false;
}

bool CupsSpooler::controlJob(std::string_view printer, std::int32_t jobId, JobControl command) {
    Dests dests;
    checkDests(dests);
    const cups_dest_t* dest = findDest(dests, printer);
    if (dest == nullptr) return false;
    // The daemon finds a job by its number alone; it must belong to the printer named.
    const auto queued = jobs(fullName(*dest));
    if (std::none_of(queued.begin(), queued.end(), [jobId](const JobRecord& job) { return job.id == jobId; }))
        return false;
    const std::string uri = printerUri(*dest);
    switch (command) {
    case JobControl::Pause: return simpleRequest(IPP_OP_HOLD_JOB, uri, jobId, "/jobs/");
    case JobControl::Resume: return simpleRequest(IPP_OP_RELEASE_JOB, uri, jobId, "/jobs/");
    case JobControl::Restart: return simpleRequest(IPP_OP_RESTART_JOB, uri, jobId, "/jobs/");
    case JobControl::Cancel: return simpleRequest(IPP_OP_CANCEL_JOB, uri, jobId, "/jobs/");
    }
    return false;
}

bool CupsSpooler::setJobPosition(std::string_view, std::int32_t, std::int32_t) { return false; }

bool CupsSpooler::canAdminister(std::string_view printer) { return ::geteuid() == 0 && findPrinter(printer).has_value(); }

bool CupsSpooler::serverAnswers() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    if (http == nullptr) return false;
    Response response(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    httpClose(http);
    return response.get() != nullptr;
}

namespace {

// The destination libcups hands out for one name ("queue" or "queue/instance").
class NamedDestination {
public:
    explicit NamedDestination(std::string_view name) {
        const auto slash = name.find('/');
        const std::string queue(name.substr(0, slash));
        const std::string instance = slash == std::string_view::npos ? std::string() : std::string(name.substr(slash + 1));
        dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(),
                                 instance.empty() ? nullptr : instance.c_str());
    }
    ~NamedDestination() {
        if (dest_ != nullptr) cupsFreeDests(1, dest_);
    }
    NamedDestination(const NamedDestination&) = delete;
    NamedDestination& operator=(const NamedDestination&) = delete;
    cups_dest_t* get() const { return dest_; }

private:
    cups_dest_t* dest_ = nullptr;
};

[[noreturn]] void raisePrintFailure(const std::string& what, std::string_view printer) {
    const char* message = cupsLastErrorString();
    automation::raiseAbout(automation::errors::PrinterFailed,
                           what + (message != nullptr && *message != '\0' ? std::string(": ") + message : std::string()),
                           std::string(printer));
}

}  // namespace

void CupsSpooler::printText(std::string_view printer, std::string_view title, std::string_view text) {
    NamedDestination dest(printer);
    if (dest.get() == nullptr)
        automation::raiseAbout(automation::errors::PrinterNotFound,
                               printer.empty() ? std::string("No printer named") : "Printer " + std::string(printer) + " not found",
                               std::string(printer));
    const std::string titleText(title);
    const char* queue = dest.get()->name;
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, titleText.c_str(), dest.get()->num_options,
                                  dest.get()->options);
    if (job == 0) raisePrintFailure("The print job could not be created on " + std::string(printer), printer);

    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, titleText.c_str(), CUPS_FORMAT_TEXT, 1) ==
                HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) == HTTP_STATUS_CONTINUE;
    // The document must be finished whatever happened, so that the connection is usable again.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) <= IPP_STATUS_OK_CONFLICTING;
    if (!sent || !finished) {
        const char* message = cupsLastErrorString();
        const std::string detail = message != nullptr ? message : "";
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
        automation::raiseAbout(automation::errors::PrinterFailed,
                               "The print job could not be sent to " + std::string(printer) +
                                   (detail.empty() ? std::string() : ": " + detail),
                               std::string(printer));
    }
}

}  // namespace print
