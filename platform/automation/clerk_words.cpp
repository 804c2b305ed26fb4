#include "platform/automation/clerk_words.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/automation/diagnostic_log.h"

namespace automation {

namespace {

// The HTTP layer raises a transport error as the original's request object did: an HRESULT of
// the Win32 facility around one of the request object's codes (12001 to 12199).
constexpr unsigned Win32Facility = 0x80070000u;
constexpr unsigned HttpTimeout = 12002;
constexpr unsigned HttpInvalidUrl = 12005;
constexpr unsigned HttpNameNotResolved = 12007;
constexpr unsigned HttpCannotConnect = 12029;
constexpr unsigned HttpConnectionError = 12030;
constexpr unsigned HttpSecureFailure = 12175;

unsigned httpCode(int number) {
    const auto n = static_cast<unsigned>(number);
    if ((n & 0xFFFF0000u) != Win32Facility) return 0;
    const unsigned code = n & 0xFFFFu;
    return code > 12000 && code < 12200 ? code : 0;
}

FailureKind kindOfNumber(int number) {
    switch (number) {
    case errors::DatabaseBusy:
    case errors::DatabaseInUse: return FailureKind::DatabaseBusy;
    case errors::DatabaseReadOnly: return FailureKind::DatabaseReadOnly;
    case errors::DatabaseUnreachable: return FailureKind::DatabaseUnreachable;
    case errors::DatabaseLoginRefused: return FailureKind::DatabaseLoginRefused;
    case errors::DatabaseNotUpdatable: return FailureKind::DatabaseNotUpdatable;
    case errors::DatabaseDamaged: return FailureKind::DatabaseDamaged;
    case errors::DiskFull: return FailureKind::DiskFull;
    case errors::FileNotFound:
    case errors::PathNotFound: return FailureKind::FileMissing;
    case errors::DeviceIOError:
    case errors::DatabaseFileFailed:
    case errors::PermissionDenied:
    case errors::PathFileAccessError: return FailureKind::FileAccess;
    case errors::WrongSetting: return FailureKind::WrongSetting;
    case errors::MailNotConfigured: return FailureKind::MailNotConfigured;
    case errors::MailNotSent: return FailureKind::MailNotSent;
    case errors::MailNoRecipient: return FailureKind::MailNoRecipient;
    case errors::MailNotShown: return FailureKind::MailNotShown;
    case errors::ServiceUnusable: return FailureKind::ServiceUnusable;
    case errors::MissingColumn:
    case errors::MissingTable:
    case errors::ItemNotFound:
    case errors::NoCurrentRecord: return FailureKind::DatabaseMissing;
    case errors::PrinterAccessDenied:
    case errors::PrinterFailed:
    case errors::PrinterNotSupported:
    case errors::PrinterBadParameter:
    case errors::PrintServiceUnreachable:
    case errors::PrinterNotFound: return FailureKind::Printer;
    default: return httpCode(number) != 0 ? FailureKind::Network : FailureKind::Own;
    }
}

// A system error number as the runtime's file error numbers.
int numberOfErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return errors::DiskFull;
    case ENOENT: return errors::FileNotFound;
    case ENOTDIR: return errors::PathNotFound;
    case EACCES:
    case EROFS: return errors::PermissionDenied;
    // A file system that does not do what was asked (as fs::detail::raiseFileError says), not
    // a user without rights.
    case EPERM: return errors::PathFileAccessError;
    case EIO: return errors::DeviceIOError;
    default: return 0;
    }
}

// What the boundary reads of a failure: its number, its subject and its original text.
struct Failure {
    int number = 0;
    std::string subject;
    std::string original;
};

Failure read(const std::exception& failure) {
    if (const auto* e = dynamic_cast<const AutomationError*>(&failure))
        return {e->inClerksWords() ? 0 : e->number(), e->subject(), e->description()};
    if (const auto* e = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
        return {e->code().category() == std::generic_category() || e->code().category() == std::system_category()
                    ? numberOfErrno(e->code().value())
                    : 0,
                e->path1().string(), e->what()};
    if (const auto* e = dynamic_cast<const std::system_error*>(&failure))
        return {e->code().category() == std::generic_category() || e->code().category() == std::system_category()
                    ? numberOfErrno(e->code().value())
                    : 0,
                {}, e->what()};
    return {0, {}, failure.what()};
}

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// The folder a file is in; a subject without a file name is the folder itself.
std::string folderOf(const std::string& subject) {
    const std::filesystem::path path(subject);
    const std::filesystem::path folder = path.has_filename() ? path.parent_path() : path;
    return folder.empty() ? subject : folder.string();
}

// The scheme, host and port of an address: never its path or query, which may carry values of
// a form (an account, a password).
std::string serverOf(const std::string& address) {
    std::size_t start = address.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = address.find_first_of("/?#", start);
    std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    return authority;
}

std::string networkWords(int number, const std::string& subject) {
    const std::string server = subject.empty() ? std::string("el servidor") : "el servidor " + quoted(serverOf(subject));
    std::string cause;
    switch (httpCode(number)) {
    case HttpTimeout: cause = "no respondió a tiempo"; break;
    case HttpNameNotResolved: cause = "no se encontró en la red (revise el nombre del servidor)"; break;
    case HttpCannotConnect: cause = "no aceptó la conexión o no está en línea"; break;
    case HttpConnectionError: cause = "cortó la conexión antes de responder"; break;
    case HttpSecureFailure: cause = "no presentó un certificado de seguridad válido"; break;
    case HttpInvalidUrl: cause = "tiene una dirección que no es válida (revise la configuración)"; break;
    default: cause = "no pudo ser contactado"; break;
    }
    return "No se pudo comunicar con " + server + ": " + cause +
           ". Revise la conexión a Internet y vuelva a intentar.";
}

std::string printerWords(int number, const std::string& subject) {
    const std::string printer = subject.empty() ? std::string("la impresora") : "la impresora " + quoted(subject);
    switch (number) {
    case errors::PrintServiceUnreachable:
        return PrintServiceUnreachableWords;
    case errors::PrinterNotFound:
        return "No se encontró " + printer + "; elija una impresora instalada y vuelva a intentar.";
    case errors::PrinterAccessDenied:
        return "No tiene permiso para usar " + printer + "; pida acceso al administrador.";
    default:
        return "El servicio de impresión no aceptó el trabajo para " + printer +
               "; revise que la impresora esté encendida y en línea y vuelva a intentar.";
    }
}

std::string words(FailureKind kind, const Failure& f) {
    const std::string& s = f.subject;
    switch (kind) {
    case FailureKind::DatabaseBusy:
        // A reader does not hold up another reader, only the commit of a writer.
        if (f.number == errors::DatabaseInUse)
            return "Otro usuario está usando la base de datos (una consulta o un informe abierto) y no la dejó libre "
                   "a tiempo para guardar; espere a que termine y vuelva a intentar.";
        return "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un momento y vuelva a "
               "intentar.";
    case FailureKind::DatabaseReadOnly:
        return "No se puede escribir en la base de datos" + (s.empty() ? std::string() : " " + quoted(s)) +
               ": el archivo, su carpeta o la unidad compartida en que está es de solo lectura. Pida al "
               "administrador permiso de escritura y vuelva a intentar.";
    case FailureKind::DatabaseUnreachable:
        return "No se pudo abrir la base de datos" + (s.empty() ? std::string() : " " + quoted(s)) +
               ": no existe, no se puede leer o su servidor no aceptó la conexión. Revise la conexión y que el "
               "servidor esté en línea, y vuelva a intentar.";
    case FailureKind::DatabaseLoginRefused:
        return "El servidor de la base de datos" + (s.empty() ? std::string() : " " + quoted(s)) +
               " no aceptó el usuario ni la contraseña con que se conectó. Revise el usuario y la contraseña "
               "configurados para ese servidor y vuelva a intentar.";
    case FailureKind::DiskFull:
        return (s.empty() ? std::string("El disco") : "El disco de la carpeta " + quoted(folderOf(s))) +
               " está lleno; libere espacio y vuelva a intentar.";
    case FailureKind::FileMissing:
        if (s.empty()) return "No se encontró un archivo que hace falta; revise que exista y vuelva a intentar.";
        if (f.number == errors::PathNotFound)
            return "No se encontró la carpeta " + quoted(folderOf(s)) + "; revise que exista y vuelva a intentar.";
        return "No se encontró el archivo " + quoted(s) + "; revise que exista y vuelva a intentar.";
    case FailureKind::FileAccess: {
        // A subject ending in its separator is a folder.
        const bool folder = !s.empty() && s.back() == '/';
        const std::string file = s.empty() ? std::string("un archivo")
                                 : folder  ? "la carpeta " + quoted(s)
                                           : "el archivo " + quoted(s);
        if (f.number == errors::PermissionDenied)
            return "No tiene permiso para usar " + file + "; pida acceso a esa carpeta y vuelva a intentar.";
        return "No se pudo leer ni escribir " + file + "; revise el disco y la carpeta y vuelva a intentar.";
    }
    case FailureKind::WrongSetting: return f.original;  // said in the clerk's words when raised
    case FailureKind::Network: return networkWords(f.number, s);
    case FailureKind::MailNotConfigured:
        // The subject is the setting that stops the mail.
        if (s == "SmtpFrom")
            return "No hay un remitente de correo configurado (SmtpFrom en la configuración del componente); pida al "
                   "administrador que lo configure y vuelva a intentar.";
        if (s == "SmtpSecurity")
            return "El correo sin cifrar solo se envía a un servidor de esta misma computadora; para otro servidor, "
                   "SmtpSecurity en la configuración del componente debe ser starttls o tls. Pida al administrador "
                   "que lo corrija y vuelva a intentar.";
        // A missing server is told without the setting's own name, the administrator's word.
        return "No hay un servidor de correo de salida configurado para este componente; pida al administrador que "
               "lo configure y vuelva a intentar.";
    case FailureKind::MailNotSent:
        return (s.empty() ? std::string("El servidor de correo") : "El servidor de correo " + quoted(s)) +
               " no aceptó el correo; revise la conexión y la configuración del correo y vuelva a intentar.";
    case FailureKind::MailNoRecipient:
        return "El correo no tiene destinatario; escriba la dirección de correo a la que va y vuelva a intentar.";
    case FailureKind::MailNotShown:
        if (!s.empty())
            return "No se pudo escribir el correo para el programa de correo en la carpeta " + quoted(s) +
                   "; revise que exista, que tenga espacio y que pueda escribir en ella, y vuelva a intentar.";
        return "No se pudo abrir el programa de correo para mostrar el mensaje; revise que haya uno instalado y "
               "vuelva a intentar.";
    case FailureKind::Printer: return printerWords(f.number, s);
    case FailureKind::ServiceUnusable: {
        const std::string server = serverOf(s);
        return (server.empty() ? std::string("El servicio") : "El servicio de " + quoted(server)) +
               " no dio una respuesta que se pueda usar; vuelva a intentar más tarde y, si se repite, avise al "
               "administrador.";
    }
    case FailureKind::DatabaseMissing: {
        if (f.number == errors::NoCurrentRecord)
            return "Falta en la base de datos un registro que se esperaba (puede que se haya borrado mientras tanto); "
                   "actualice la lista y vuelva a intentar.";
        const bool table = f.number == errors::MissingTable;
        const std::string what = table ? "la tabla" : "la columna";
        return "La base de datos no tiene " +
               (s.empty() ? std::string(table ? "una tabla" : "una columna") + " que hace falta aquí"
                          : what + " " + quoted(s)) +
               "; puede que le falte una actualización. Avise al administrador.";
    }
    case FailureKind::DatabaseNotUpdatable:
        if (s.empty())
            return "No se pudo guardar: la consulta de la base de datos no deja modificar sus datos. Avise al "
                   "administrador.";
        return "No se puede guardar en la tabla " + quoted(s) +
               " de la base de datos: no tiene una clave de una sola columna de números enteros que identifique "
               "sus filas. Avise al administrador de la base de datos.";
    case FailureKind::DatabaseDamaged:
        return "La base de datos" + (s.empty() ? std::string() : " " + quoted(s)) +
               " está dañada y no se puede leer. No la use: avise al administrador para que la repare o la "
               "restaure de una copia de seguridad.";
    case FailureKind::Own: break;
    }
    return f.original;
}

}  // namespace

FailureKind failureKind(const std::exception& failure) { return kindOfNumber(read(failure).number); }

std::string clerkWords(const std::exception& failure) {
    const Failure f = read(failure);
    const FailureKind kind = kindOfNumber(f.number);
    if (kind == FailureKind::Own || kind == FailureKind::WrongSetting) return f.original;
    std::string said = words(kind, f);
    logDiagnostic("shown to the user as \"" + said + "\": " + f.original + " (error " + std::to_string(f.number) + ")");
    return said;
}

void raiseInClerksWords(const AutomationError& failure) {
    const FailureKind kind = failureKind(failure);
    if (kind == FailureKind::Own || kind == FailureKind::WrongSetting) throw;
    AutomationError told(failure.number(), clerkWords(failure), failure.source());
    told.about(failure.subject());
    throw told;
}

std::string asSentence(std::string text) {
    if (!text.ends_with('.') && !text.ends_with('!') && !text.ends_with('?')) text += '.';
    return text;
}

std::string wrongSettingWords(std::string_view setting, std::string_view value, std::string_view shouldHold) {
    return "El parámetro '" + std::string(setting) + "' tiene " + quoted(std::string(value)) + ", que no es " +
           std::string(shouldHold) + "; corríjalo en la configuración.";
}

void raiseWrongSetting(std::string_view setting, std::string_view value, std::string_view shouldHold) {
    raiseAbout(errors::WrongSetting, wrongSettingWords(setting, value, shouldHold), std::string(setting));
}

}  // namespace automation
