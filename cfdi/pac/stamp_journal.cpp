#include "cfdi/pac/stamp_journal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "cfdi/model/host_services.h"
#include "cfdi/pac/desk_claim.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/http/request.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace cfdi::pac {

namespace {

namespace stdfs = std::filesystem;

// The fields of the document that the building and sealing of a CFDI set, and that taking its
// stamp reads back.
constexpr std::pair<const char*, std::string model::Document::*> SealedFields[] = {
    {"FechaExpedicion", &model::Document::FechaExpedicion},
    {"noCertificado", &model::Document::noCertificado},
    {"RespuestaCFDSello", &model::Document::RespuestaCFDSello},
    {"RespuestaCFDCertificado", &model::Document::RespuestaCFDCertificado},
    {"RespuestaCFDCadenaOriginal", &model::Document::RespuestaCFDCadenaOriginal},
    {"RespuestaCFDICadenaOriginal", &model::Document::RespuestaCFDICadenaOriginal},
};

constexpr double AcceptanceDays = 3.0;  // 72 hours

constexpr const char* ModeTest = "pruebas";
constexpr const char* ModeProduction = "produccion";

void raiseUnreadable(const stdfs::path& file, const std::string& why) {
    automation::raise(automation::errors::ObjectError,
                      "El registro de timbrado '" + file.string() + "' no puede leerse: " + why +
                          ". Guarda una solicitud de timbrado que pudo llegar al PAC, así que su documento no se "
                          "timbra mientras el archivo siga ahí. Consulte con el PAC si timbró ese documento: si lo "
                          "timbró, obtenga de él su XML y no lo timbre de nuevo; si no, borre el archivo y vuelva a "
                          "timbrar el documento.");
}

// Beside an unreadable record once the user was told of it.
stdfs::path toldMark(const stdfs::path& record) { return stdfs::path(record.string() + ".avisado"); }

void put(std::string& text, std::string_view name, std::string_view value) {
    text += std::string(name) + "=" + std::to_string(value.size()) + "\n";
    text += value;
    text += "\n";
}

std::string serialised(const StampRecord& record) {
    std::string text;
    put(text, "PAC", std::to_string(record.pac));
    put(text, "Cuenta", record.account);
    put(text, "RFC", record.rfc);
    if (record.testMode) put(text, "Modo", *record.testMode ? ModeTest : ModeProduction);
    put(text, "Solicitado", record.requestedOn);
    put(text, "Fecha", record.fecha);
    if (!record.machine.empty()) put(text, "Equipo", record.machine);
    if (record.sentAt > 0) put(text, "Enviado", runtime::decimalText(record.sentAt, 3));
    if (record.unansweredAt > 0) put(text, "SinRespuesta", runtime::decimalText(record.unansweredAt, 3));
    for (const auto& [name, value] : record.sealed) put(text, name, value);
    put(text, "CFDI", record.cfdi);
    if (!record.answer.empty()) put(text, "Respuesta", record.answer);
    if (!record.uuid.empty()) put(text, "UUID", record.uuid);
    if (!record.resendRefused.empty()) put(text, "ReenvioRechazado", record.resendRefused);
    return text;
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A time written as seconds since the epoch; 0 (not said) when it is no number.
double secondsIn(const std::string& text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return error == std::errc() && end == text.data() + text.size() && seconds > 0 ? seconds : 0;
}

// When the request was sent, by this desk's clock: a record of the previous version says it only
// in the local time of "Solicitado".
double sentAtOf(const StampRecord& record) {
    if (record.sentAt > 0) return record.sentAt;
    try {
        const double days = runtime::now().serial - automation::Variant(record.requestedOn).toDate().serial;
        return secondsNow() - days * 86400;
    } catch (const std::exception&) {
        // No time to go by: it counts from now.
        return secondsNow();
    }
}

// The name the host database knows a record by: the file's, which names the company, the
// document's kind and the document.
std::string claimName(const stdfs::path& file) { return file.filename().string(); }

// The latest sign of the request by this machine's clock (issuableUntil).
double lastSignOf(const StampRecord& record, std::optional<double> takenOverRenewed) {
    const double ownTimes = std::max({sentAtOf(record), record.unansweredAt, takenOverRenewed.value_or(0)});
    db::Connection* host = hostConnection();
    // Without the host database no other machine shares the records.
    if (record.machine == thisMachine() || !host) return ownTimes;
    try {
        return requestFirstSeen(*host, claimName(record.file), std::max(record.sentAt, record.unansweredAt));
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("SolicitudTimbre", failure);
        return secondsNow();
    }
}

// As the public one, with the last renewal of the claim this desk replaced.
std::optional<double> issuableUntil(const StampRecord& record, std::optional<double> takenOverRenewed) {
    if (!record.answer.empty()) return std::nullopt;
    const double lastSign = lastSignOf(record, takenOverRenewed);
    const double until = lastSign + std::chrono::duration<double>(settlingDelay()).count();
    if (secondsNow() >= until) return std::nullopt;
    return until;
}

// The user of a "Cuenta" of the previous version ("<user> <requestor> <RFC>" for MySuite): the
// words after it are a credential and are dropped as the record is read.
std::string userOfPreviousAccount(const std::string& account) { return account.substr(0, account.find(' ')); }

StampRecord parsed(const stdfs::path& file, const std::string& text) {
    StampRecord record;
    record.file = file;
    bool namesItsRfc = false;  // records of the previous version name no RFC
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        const std::size_t newline = text.find('\n', at);
        if (equals == std::string::npos || newline == std::string::npos || equals > newline)
            raiseUnreadable(file, "un campo no tiene la forma nombre=longitud");
        const std::string name = text.substr(at, equals - at);
        std::size_t length = 0;
        try {
            length = std::stoul(text.substr(equals + 1, newline - equals - 1));
        } catch (const std::exception&) {
            raiseUnreadable(file, "la longitud del campo " + name + " no es un número");
        }
        at = newline + 1;
        if (length > text.size() - at || text.size() - at - length < 1 || text[at + length] != '\n')
            raiseUnreadable(file, "el campo " + name + " está incompleto");
        std::string value = text.substr(at, length);
        at += length + 1;
        if (name == "PAC") record.pac = automation::Variant(value).toLong();
        else if (name == "Cuenta") record.account = std::move(value);
        else if (name == "RFC") {
            record.rfc = std::move(value);
            namesItsRfc = true;
        }
        else if (name == "Modo") record.testMode = value == ModeTest;
        else if (name == "Solicitado") record.requestedOn = std::move(value);
        else if (name == "Fecha") record.fecha = std::move(value);
        else if (name == "Equipo") record.machine = std::move(value);
        else if (name == "Enviado") record.sentAt = secondsIn(value);
        else if (name == "SinRespuesta") record.unansweredAt = secondsIn(value);
        else if (name == "CFDI") record.cfdi = std::move(value);
        else if (name == "Respuesta") record.answer = std::move(value);
        else if (name == "UUID") record.uuid = std::move(value);
        else if (name == "ReenvioRechazado") record.resendRefused = std::move(value);
        else record.sealed.emplace_back(name, std::move(value));
    }
    if (record.pac < 1 || record.cfdi.empty()) raiseUnreadable(file, "le faltan el PAC o el CFDI");
    // A record rewritten from here on (its answer added) keeps the user alone.
    if (!namesItsRfc) record.account = userOfPreviousAccount(record.account);
    return record;
}

// The records this desk holds, by file: their writes go into the held file. Each host thread
// works on documents of its own.
std::mutex heldRecordsGuard;
std::map<stdfs::path, RecordClaim*>& heldRecords() {
    static std::map<stdfs::path, RecordClaim*> held;
    return held;
}

RecordClaim* heldClaim(const stdfs::path& file) {
    const std::lock_guard guard(heldRecordsGuard);
    const auto it = heldRecords().find(file);
    return it == heldRecords().end() ? nullptr : it->second;
}

fs::HeldFile* heldRecord(const stdfs::path& file) {
    RecordClaim* claim = heldClaim(file);
    return claim ? &claim->held() : nullptr;
}

// The record's text, written whole: into the held file where this desk holds it.
void writeRecord(const stdfs::path& file, const std::string& text) {
    if (fs::HeldFile* held = heldRecord(file)) held->replace(text);
    else fs::writePrivateFile(file, text);
}

// How often a desk renews its claims while it works on them: several times within the lease.
std::chrono::steady_clock::duration renewEvery() { return claimLease() / 6; }

// While a request of this thread waits for its answer: the claims the thread holds renewed. A
// host out of reach is kept by the claim that met it, for the step after the answer to raise
// (the answer is awaited all the same: the PAC may be stamping).
void renewWhileWaiting() {
    std::vector<RecordClaim*> claims;
    {
        const std::lock_guard guard(heldRecordsGuard);
        for (const auto& [file, claim] : heldRecords())
            if (claim->ownedByThisThread()) claims.push_back(claim);
    }
    for (RecordClaim* claim : claims) {
        try {
            claim->renew(false);
        } catch (const std::exception&) {
        }
    }
}

stdfs::path documentsFolder() { return fs::localPath(model::documentsFolder()); }

// "SolicitudTimbre_<company>_": what the names of the company's records begin with.
std::string companyPrefix() { return "SolicitudTimbre_" + std::to_string(hostContext().cfdiBusinessEntityId) + "_"; }

// A whole decimal number of the name, or nothing.
std::optional<std::int32_t> numberIn(std::string_view text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<std::int32_t>(std::stol(std::string(text)));
}

}  // namespace

stdfs::path stampRecordFile(const model::Document& document) {
    return documentsFolder() / (companyPrefix() + std::to_string(document.DocumentTypeID) + "_" +
                                std::to_string(document.DocumentID) + ".txt");
}

std::optional<StampRecord> readStampRecord(const model::Document& document) {
    return readStampRecord(stampRecordFile(document));
}

RecordClaim::RecordClaim(fs::HeldFile held, bool inHost, std::optional<double> takenOverRenewed)
    : held_(std::move(held)), inHost_(inHost), takenOverRenewed_(takenOverRenewed), owner_(std::this_thread::get_id()),
      renewed_(std::chrono::steady_clock::now()) {
    static std::once_flag hooked;
    std::call_once(hooked, [] { http::addWhileWaiting(&renewWhileWaiting, std::chrono::seconds(1)); });
    const std::lock_guard guard(heldRecordsGuard);
    heldRecords()[held_.file()] = this;
}

RecordClaim::~RecordClaim() {
    try {
        release();
    } catch (const std::exception& failure) {
        // The claim of a desk that let go ends with its lease, or with its process.
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
}

void RecordClaim::release() {
    if (released_) return;
    released_ = true;
    {
        const std::lock_guard guard(heldRecordsGuard);
        heldRecords().erase(held_.file());
    }
    bool recordStays = true;
    try {
        if (held_.read().empty()) {
            held_.remove();
            recordStays = false;
        }
    } catch (const std::exception& failure) {
        // An empty claim left behind is taken over by the next desk as it stands.
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
    // Only once the file is settled: no other desk takes the record over while this one still
    // removes it. A host met out of reach would only be waited for again.
    db::Connection* host = hostConnection();
    if (!inHost_ || !host || outOfReach_) return;
    try {
        // A record taken over from a desk whose request the PAC may still issue, left as it was
        // found, keeps that desk's last sign of life for the next desk.
        std::optional<StampRecord> record;
        if (recordStays && takenOverRenewed_) {
            try {
                record = readStampRecord(held_.file());
            } catch (const std::exception& failure) {
                core::logSkippedFailure("SolicitudTimbre", failure);
            }
        }
        if (record && issuableUntil(*record, takenOverRenewed_))
            leaveClaimRenewedAt(*host, claimName(held_.file()), *takenOverRenewed_);
        else
            releaseClaim(*host, claimName(held_.file()));
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) {
            outOfReach_ = std::current_exception();
            throw;
        }
        // The claim of a desk that let go ends with its lease, or with its process.
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
}

bool RecordClaim::renew(bool always) {
    if (outOfReach_) std::rethrow_exception(outOfReach_);
    db::Connection* host = hostConnection();
    const auto now = std::chrono::steady_clock::now();
    if (!inHost_ || !host || (!always && now - renewed_ < renewEvery())) return true;
    try {
        if (!renewClaim(*host, claimName(held_.file()))) return false;
        renewed_ = now;
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) {
            outOfReach_ = std::current_exception();
            throw;
        }
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
    return true;
}

void RecordClaim::hostOutOfReach(const std::exception& failure) {
    if (outOfReach_) return;
    if (const auto* error = dynamic_cast<const automation::AutomationError*>(&failure))
        outOfReach_ = std::make_exception_ptr(*error);
    else
        outOfReach_ = std::make_exception_ptr(std::runtime_error(failure.what()));
}

std::optional<double> issuableUntil(const StampRecord& record) {
    const RecordClaim* claim = heldClaim(record.file);
    return issuableUntil(record, claim ? claim->takenOverRenewed() : std::nullopt);
}

std::string clockTextOf(double secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(std::ceil(secondsSinceEpoch));
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::unique_ptr<RecordClaim> claimStampRecord(const stdfs::path& file) {
    if (heldRecord(file)) return nullptr;  // held by this desk, further up
    db::Connection* host = hostConnection();
    if (!host) {
        auto [found, held] = fs::HeldFile::hold(file, "");
        return held ? std::make_unique<RecordClaim>(std::move(*held), false) : nullptr;
    }
    // The claim in the host database and the file's own, under the host's write lock: no other
    // desk claims the record between the look and the claim, whatever the folder's locks do.
    db::Transaction lock(*host);
    // What this desk saw of another machine's claim stays seen (desk_claim.h), claimed or not.
    if (claimedElsewhere(*host, claimName(file))) {
        lock.commit();
        return nullptr;
    }
    auto [found, held] = fs::HeldFile::hold(file, "");
    if (!held) {
        lock.commit();
        return nullptr;
    }
    const std::optional<double> replaced = writeClaim(*host, claimName(file));
    lock.commit();
    return std::make_unique<RecordClaim>(std::move(*held), true, replaced);
}

bool stampRecordHeldElsewhere(const stdfs::path& file) {
    if (heldRecord(file)) return false;
    if (fs::HeldFile::heldElsewhere(file)) return true;
    db::Connection* host = hostConnection();
    return host && claimedElsewhere(*host, claimName(file));
}

std::optional<ClaimHolder> stampRecordHolder(const stdfs::path& file) {
    db::Connection* host = hostConnection();
    return host ? claimHolder(*host, claimName(file)) : std::nullopt;
}

std::optional<StampRecord> readStampRecord(const stdfs::path& file) {
    std::string text;
    if (const fs::HeldFile* held = heldRecord(file)) {
        text = held->read();
    } else {
        std::error_code ec;
        if (!stdfs::exists(file, ec)) return std::nullopt;
        text = fs::readFile(file);
    }
    if (text.empty()) return std::nullopt;
    return parsed(file, text);
}

std::vector<RecordedDocument> companyStampRecords() {
    const std::string prefix = companyPrefix();
    std::vector<RecordedDocument> records;
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(documentsFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        if (name.ends_with(".txt.avisado")) {
            // The mark of an unreadable record the user has since removed goes with it.
            std::error_code gone;
            if (!stdfs::exists(entry.path().string().substr(0, entry.path().string().size() - 8), gone) && !gone)
                stdfs::remove(entry.path(), gone);
            continue;
        }
        if (name.size() < prefix.size() + 4 || name.substr(name.size() - 4) != ".txt") continue;
        const std::string identity = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const std::size_t separator = identity.find('_');
        if (separator == std::string::npos) continue;
        const auto type = numberIn(std::string_view(identity).substr(0, separator));
        const auto id = numberIn(std::string_view(identity).substr(separator + 1));
        if (type && id) records.push_back({*type, *id, entry.path()});
    }
    if (ec) automation::raise(automation::errors::ObjectError, "No se pudo leer la carpeta de documentos '" +
                                                                   documentsFolder().string() + "': " + ec.message());
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    return records;
}

StampRecord recordStampRequest(const model::Document& document, std::int32_t pac, const std::string& cfdi) {
    StampRecord record;
    record.file = stampRecordFile(document);
    record.pac = pac;
    record.account = serviceAccount().pacUser;
    record.rfc = accountRfc();
    record.testMode = serviceAccount().testMode;
    record.requestedOn = runtime::format(runtime::now(), "yyyy-mm-dd hh:nn:ss");
    record.machine = thisMachine();
    record.sentAt = secondsNow();
    record.fecha = document.FechaExpedicion;
    record.cfdi = cfdi;
    for (const auto& [name, member] : SealedFields) record.sealed.emplace_back(name, document.*member);
    if (RecordClaim* claim = heldClaim(record.file); claim && !claim->renew(true))
        automation::raise(automation::errors::ObjectError,
                          "Otra estación tomó el documento " + std::to_string(document.DocumentID) +
                              " mientras esta lo preparaba; no se envió al PAC desde esta. Si esa estación no lo "
                              "deja timbrado, vuelva a timbrarlo desde esta en unos minutos.");
    writeRecord(record.file, serialised(record));
    return record;
}

void recordStampAnswer(StampRecord& record, const std::string& answer, const std::string& uuid) {
    StampRecord answered = record;
    answered.answer = answer;
    answered.uuid = uuid;
    writeRecord(record.file, serialised(answered));
    record = std::move(answered);
    if (RecordClaim* claim = heldClaim(record.file)) claim->renew(true);
}

void recordNoAnswer(StampRecord& record) {
    StampRecord unanswered = record;
    unanswered.unansweredAt = secondsNow();
    if (unanswered.machine != thisMachine()) {
        unanswered.machine = thisMachine();
        unanswered.sentAt = unanswered.unansweredAt;
    }
    try {
        writeRecord(record.file, serialised(unanswered));
        record = std::move(unanswered);
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
}

void recordResendRefusal(StampRecord& record, const std::string& refusal) {
    StampRecord refused = record;
    refused.resendRefused = refusal.empty() ? std::string("rechazado") : refusal;
    writeRecord(record.file, serialised(refused));
    record = std::move(refused);
}

bool unreadableRecordTold(const stdfs::path& file) {
    std::error_code ec;
    const auto told = stdfs::last_write_time(toldMark(file), ec);
    if (ec) return false;
    const auto written = stdfs::last_write_time(file, ec);
    return !ec && told >= written;
}

void markUnreadableRecordTold(const stdfs::path& file) {
    try {
        fs::writePrivateFile(toldMark(file), "");
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
}

void removeStampRecord(const StampRecord& record) {
    if (fs::HeldFile* held = heldRecord(record.file)) {
        try {
            held->replace("");
        } catch (const std::exception& failure) {
            core::logSkippedFailure("SolicitudTimbre", failure);
        }
        return;
    }
    std::error_code ec;
    stdfs::remove(toldMark(record.file), ec);
    stdfs::remove(record.file, ec);
    if (ec)
        core::logSkippedFailure("SolicitudTimbre",
                                std::runtime_error("No se pudo borrar '" + record.file.string() + "': " + ec.message()));
}

void restoreSealedFields(const StampRecord& record, model::Document& document) {
    for (const auto& [name, value] : record.sealed)
        for (const auto& [field, member] : SealedFields)
            if (name == field) document.*member = value;
}

bool pastAcceptancePeriod(const StampRecord& record) {
    std::string fecha = record.fecha;
    std::replace(fecha.begin(), fecha.end(), 'T', ' ');
    try {
        return runtime::now().serial - automation::Variant(fecha).toDate().serial > AcceptanceDays;
    } catch (const std::exception&) {
        // A text without a readable date is no proof that the PAC would still take it.
        return true;
    }
}

}  // namespace cfdi::pac
