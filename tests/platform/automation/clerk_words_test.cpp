// The clerk's words: failures are told by their number and subject, the original text goes to
// the diagnostic log, and the system's own messages pass unchanged.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/automation/clerk_words.h"
#include "platform/automation/diagnostic_log.h"

namespace {

using automation::AutomationError;
using automation::FailureKind;
namespace errors = automation::errors;

class ClerkWords : public ::testing::Test {
protected:
    void SetUp() override {
        automation::setDiagnosticSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { automation::setDiagnosticSink({}); }
    std::vector<std::string> logged;
};

AutomationError failure(int number, std::string description, std::string subject) {
    return AutomationError(number, std::move(description)).about(std::move(subject));
}

TEST_F(ClerkWords, EachKindIsToldInSpanishAndTheOriginalIsLogged) {
    const struct {
        AutomationError error;
        FailureKind kind;
        std::string said;
    } cases[] = {
        {failure(errors::DatabaseBusy, "database is locked", "/datos/host.db"), FailureKind::DatabaseBusy,
         "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un momento y vuelva a "
         "intentar."},
        // Held up by a reader, not a writer: the same kind, told as what the other desk does.
        {failure(errors::DatabaseInUse, "database is locked", "/datos/host.db"), FailureKind::DatabaseBusy,
         "Otro usuario está usando la base de datos (una consulta o un informe abierto) y no la dejó libre a tiempo "
         "para guardar; espere a que termine y vuelva a intentar."},
        {failure(errors::DatabaseReadOnly, "attempt to write a readonly database", "/datos/host.db"),
         FailureKind::DatabaseReadOnly,
         "No se puede escribir en la base de datos «/datos/host.db»: el archivo, su carpeta o la unidad compartida en "
         "que está es de solo lectura. Pida al administrador permiso de escritura y vuelva a intentar."},
        {failure(errors::DatabaseFileFailed, "database disk image is malformed", "/datos/host.db"),
         FailureKind::FileAccess,
         "No se pudo leer ni escribir el archivo «/datos/host.db»; revise el disco y la carpeta y vuelva a "
         "intentar."},
        {failure(errors::DatabaseDamaged, "database disk image is malformed", "/datos/host.db"),
         FailureKind::DatabaseDamaged,
         "La base de datos «/datos/host.db» está dañada y no se puede leer. No la use: avise al administrador para "
         "que la repare o la restaure de una copia de seguridad."},
        {failure(errors::DatabaseLoginRefused, "password authentication failed for user \"orrick\"",
                 "Driver={PostgreSQL Unicode};Server=db.example.internal;Database=cfd"),
         FailureKind::DatabaseLoginRefused,
         "El servidor de la base de datos «Driver={PostgreSQL Unicode};Server=db.example.internal;Database=cfd» no "
         "aceptó el usuario ni la contraseña con que se conectó. Revise el usuario y la contraseña configurados para "
         "ese servidor y vuelva a intentar."},
        {failure(errors::DiskFull, "database or disk is full", "/datos/host.db"), FailureKind::DiskFull,
         "El disco de la carpeta «/datos» está lleno; libere espacio y vuelva a intentar."},
        {failure(errors::DiskFull, "Disk full (/cfd/F1.xml)", "/cfd/F1.xml"), FailureKind::DiskFull,
         "El disco de la carpeta «/cfd» está lleno; libere espacio y vuelva a intentar."},
        {failure(errors::FileNotFound, "File not found (/t/a.htm)", "/t/a.htm"), FailureKind::FileMissing,
         "No se encontró el archivo «/t/a.htm»; revise que exista y vuelva a intentar."},
        {failure(errors::PathNotFound, "Path not found (/no/a.htm)", "/no/a.htm"), FailureKind::FileMissing,
         "No se encontró la carpeta «/no»; revise que exista y vuelva a intentar."},
        {failure(errors::PermissionDenied, "Permission denied (/t/a.htm)", "/t/a.htm"), FailureKind::FileAccess,
         "No tiene permiso para usar el archivo «/t/a.htm»; pida acceso a esa carpeta y vuelva a intentar."},
        {failure(errors::PathFileAccessError, "Path/File access error (/t/a.htm)", "/t/a.htm"),
         FailureKind::FileAccess,
         "No se pudo leer ni escribir el archivo «/t/a.htm»; revise el disco y la carpeta y vuelva a intentar."},
        // The address's account, path and query never reach the box.
        {failure(static_cast<int>(0x80072EE2u), "Operation timed out after 240000 milliseconds",
                 "https://usuario:clave@pac.example.mx:8443/ws?password=secreto"),
         FailureKind::Network,
         "No se pudo comunicar con el servidor «pac.example.mx:8443»: no respondió a tiempo. Revise la conexión a "
         "Internet y vuelva a intentar."},
        {failure(static_cast<int>(0x80072EFDu), "Failed to connect to 127.0.0.1 port 9: Connection refused", ""),
         FailureKind::Network,
         "No se pudo comunicar con el servidor: no aceptó la conexión o no está en línea. Revise la conexión a "
         "Internet y vuelva a intentar."},
        {failure(errors::MailNotConfigured, "No mail server is configured (setting 'SmtpServer').", "SmtpServer"),
         FailureKind::MailNotConfigured,
         "No hay un servidor de correo de salida configurado para este componente; pida al administrador que lo "
         "configure y vuelva a intentar."},
        // Each setting that stops the mail is told as itself.
        {failure(errors::MailNotConfigured, "The message has no sender and none is configured (setting 'SmtpFrom').",
                 "SmtpFrom"),
         FailureKind::MailNotConfigured,
         "No hay un remitente de correo configurado (SmtpFrom en la configuración del componente); pida al "
         "administrador que lo configure y vuelva a intentar."},
        {failure(errors::MailNotConfigured,
                 "Mail without encryption is only sent to this computer; the server 'smtp.x' needs SmtpSecurity "
                 "starttls or tls.",
                 "SmtpSecurity"),
         FailureKind::MailNotConfigured,
         "El correo sin cifrar solo se envía a un servidor de esta misma computadora; para otro servidor, "
         "SmtpSecurity en la configuración del componente debe ser starttls o tls. Pida al administrador que lo "
         "corrija y vuelva a intentar."},
        {failure(errors::MailNotSent, "The mail could not be sent through 'smtp.x': Login denied", "smtp.x"),
         FailureKind::MailNotSent,
         "El servidor de correo «smtp.x» no aceptó el correo; revise la conexión y la configuración del correo y "
         "vuelva a intentar."},
        {failure(errors::MailNoRecipient, "The message has no recipient.", ""), FailureKind::MailNoRecipient,
         "El correo no tiene destinatario; escriba la dirección de correo a la que va y vuelva a intentar."},
        {failure(errors::MailNotShown, "The mail draft cannot be written in '/home/a/drafts': Permission denied",
                 "/home/a/drafts"),
         FailureKind::MailNotShown,
         "No se pudo escribir el correo para el programa de correo en la carpeta «/home/a/drafts»; revise que "
         "exista, que tenga espacio y que pueda escribir en ella, y vuelva a intentar."},
        {failure(errors::MailNotShown, "The mail program could not be started to show the message 'm.eml'.", ""),
         FailureKind::MailNotShown,
         "No se pudo abrir el programa de correo para mostrar el mensaje; revise que haya uno instalado y vuelva a "
         "intentar."},
        {failure(errors::ServiceUnusable,
                 "The service description https://facturas.example.mx/ElectronicInvoicingService.svc?wsdl could not "
                 "be read: HTTP 404 Not Found",
                 "https://facturas.example.mx/ElectronicInvoicingService.svc?wsdl"),
         FailureKind::ServiceUnusable,
         "El servicio de «facturas.example.mx» no dio una respuesta que se pueda usar; vuelva a intentar más tarde y, "
         "si se repite, avise al administrador."},
        {failure(errors::ServiceUnusable, "The service description /ElectronicInvoicingService.svc?wsdl could not be read",
                 "/ElectronicInvoicingService.svc?wsdl"),
         FailureKind::ServiceUnusable,
         "El servicio no dio una respuesta que se pueda usar; vuelva a intentar más tarde y, si se repite, avise al "
         "administrador."},
        {failure(errors::PrinterFailed, "The print job could not be sent to Etiquetas: client-error-not-possible",
                 "Etiquetas"),
         FailureKind::Printer,
         "El servicio de impresión no aceptó el trabajo para la impresora «Etiquetas»; revise que la impresora esté "
         "encendida y en línea y vuelva a intentar."},
        {failure(errors::PrinterNotFound, "The printer name is invalid. (Zebra)", "Zebra"), FailureKind::Printer,
         "No se encontró la impresora «Zebra»; elija una impresora instalada y vuelva a intentar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.description());
        logged.clear();
        EXPECT_EQ(automation::failureKind(c.error), c.kind);
        EXPECT_EQ(automation::clerkWords(c.error), c.said);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(c.error.description()), std::string::npos) << logged[0];
        EXPECT_EQ(logged[0].find("secreto"), std::string::npos) << logged[0];
    }
}

// The standard library's file errors are read by their error number too.
TEST_F(ClerkWords, SystemErrorsAreReadByTheirNumber) {
    const std::filesystem::filesystem_error full("cannot copy", "/cfd/F1.pdf", std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(automation::failureKind(full), FailureKind::DiskFull);
    EXPECT_EQ(automation::clerkWords(full), "El disco de la carpeta «/cfd» está lleno; libere espacio y vuelva a intentar.");
    const std::system_error denied(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(automation::failureKind(denied), FailureKind::FileAccess);
    // A file system that refuses an operation (a hard link on FAT or a share) is no missing right.
    const std::filesystem::filesystem_error refused("cannot link", "/cfd/F1.txt",
                                                    std::make_error_code(std::errc::operation_not_permitted));
    EXPECT_EQ(automation::failureKind(refused), FailureKind::FileAccess);
    EXPECT_EQ(automation::clerkWords(refused).find("permiso"), std::string::npos) << automation::clerkWords(refused);
}

// The system's own failures already speak to the clerk, and a wrong setting is said so when
// it is raised: they pass as they are, and nothing is logged for them.
TEST_F(ClerkWords, OwnFailuresAndWrongSettingsPassAsTheyAre) {
    const AutomationError own(errors::ObjectError + 0x2504, "El timbre recibido está vacío");
    EXPECT_EQ(automation::failureKind(own), FailureKind::Own);
    EXPECT_EQ(automation::clerkWords(own), "El timbre recibido está vacío");
    try {
        automation::raiseWrongSetting("CFDIVigenciaCertificado", "pronto", "una fecha (dd/mm/aaaa)");
    } catch (const AutomationError& e) {
        EXPECT_EQ(automation::failureKind(e), FailureKind::WrongSetting);
        EXPECT_EQ(e.subject(), "CFDIVigenciaCertificado");
        EXPECT_EQ(automation::clerkWords(e),
                  "El parámetro 'CFDIVigenciaCertificado' tiene «pronto», que no es una fecha (dd/mm/aaaa); "
                  "corríjalo en la configuración.");
    }
    EXPECT_TRUE(logged.empty());
}

}  // namespace
