#include "cfdi/account_settings.h"

#include <functional>
#include <optional>
#include <string_view>

#include "cfdi/account_service.h"
#include "cfdi/pushed_message.h"
#include "cfdi/service_config.h"
#include "cfdi/settings.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "core/diagnostics.h"
#include "core/text_edit.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi {

namespace {

using automation::Variant;

constexpr const char* AccountTitle = "Recuperando información de cliente";

// What one answer carries beyond the account fields: values of this call only.
struct AnswerExtras {
    std::string minTv, minPm, minQn;
    double messageId = 0;
    std::string messageTitle, messageBody, messageOptions;
};

// A value of the answer read as T; one that is not (`what` says what it should be) is the
// service's fault, told as such rather than as the conversion's own words.
template <class T, class Read>
T answerValue(std::string_view key, const std::string& value, Read read, std::string_view what) {
    try {
        return read(Variant(value));
    } catch (const automation::AutomationError& e) {
        if (e.number() != automation::errors::TypeMismatch) throw;
    }
    automation::raise(automation::errors::TypeMismatch,
                      "La respuesta del servidor de CFDI no es válida: el valor de '" + std::string(key) + "' es «" +
                          value + "», que no es " + std::string(what) +
                          ". Vuelva a intentar más tarde y, si se repite, avise al administrador.");
}

bool answerSwitch(std::string_view key, const std::string& value) {
    return answerValue<bool>(key, value, [](const Variant& v) { return v.toBool(); }, "sí ni no");
}

std::int32_t answerNumber(std::string_view key, const std::string& value) {
    return answerValue<std::int32_t>(key, value, [](const Variant& v) { return v.toLong(); }, "un número");
}

void applyPair(std::string_view key, const std::string& value, AnswerExtras& extras) {
    ServiceAccount& account = serviceAccount();
    if (key == "Requestor") account.requestor = value;
    else if (key == "CFDI") account.cfdi = answerSwitch(key, value);
    else if (key == "TestMode") account.testMode = answerSwitch(key, value);
    else if (key == "User") account.pacUser = value;
    else if (key == "RFC") account.rfc = std::string(core::trimBlanks(value));
    else if (key == "CFDMailProcessError") account.cfdMailProcessError = value;
    else if (key == "PAC") account.pac = answerNumber(key, value);
    else if (key == "MinTVVersion") extras.minTv = value;
    else if (key == "MinPMVersion") extras.minPm = value;
    else if (key == "MinQNVersion") extras.minQn = value;
    else if (key == "MessageID") extras.messageId = core::toNumber(Variant(value));
    else if (key == "MessageTitle") extras.messageTitle = value;
    else if (key == "MessageBody") extras.messageBody = value;
    else if (key == "MessageResponseOptions") extras.messageOptions = value;
}

// "key=value|key=value|": each pair is handed on as it is read, so a fault leaves the pairs
// before it handed on.
void forEachPair(std::string_view answer, const std::function<void(std::string_view, const std::string&)>& use) {
    std::string_view rest = answer;
    while (true) {
        const auto equals = rest.find('=');
        if (equals == std::string_view::npos) break;
        const std::string_view key = rest.substr(0, equals);
        rest = rest.substr(equals + 1);
        const auto bar = rest.find('|');
        if (bar == std::string_view::npos)
            automation::raise(automation::errors::InvalidCall,
                              "La respuesta del servidor de CFDI no es válida: el valor de '" + std::string(key) +
                                  "' no termina con '|'");
        use(key, std::string(rest.substr(0, bar)));
        rest = rest.substr(bar + 1);
        if (rest.empty()) break;
    }
}

AnswerExtras readAnswer(std::string_view answer) {
    AnswerExtras extras;
    forEachPair(answer, [&](std::string_view key, const std::string& value) { applyPair(key, value, extras); });
    serviceAccount().modeKnown = true;
    return extras;
}

// The service's answer; empty when it gave none (an account it does not know) or could not be
// asked, in which case `failure` tells why and `refused` holds the clerk's sentence when an
// address was refused for not being https://.
std::string answerFromService(std::string* failure = nullptr, std::string* refused = nullptr) {
    ServiceAccount& account = serviceAccount();
    const HostContext& host = hostContext();
    const Variant range = getParameter("CFDDocumentIDRange");
    std::string query = "BusinessEntityID=" + std::to_string(host.cfdiBusinessEntityId) + "&Cloud=0";
    if (!range.textOr("").empty()) query += "&RangeID=" + runtime::numberToText(core::toNumber(range));

    const auto ask = [&](std::string& answer) {
        try {
            answer = postForm(accountServicePage("/GetBusinessEntityInfo.aspx?", "/cfd/GetBusinessEntityInfo.asp?") + query);
            return true;
        } catch (const std::exception& e) {
            core::logSkippedFailure("GetBusinessEntityInfo", e);
            if (failure) *failure = automation::clerkWords(e);
            if (refused && dynamic_cast<const InsecureAccountService*>(&e)) *refused = automation::clerkWords(e);
            return false;
        }
    };
    std::string answer;
    if (ask(answer)) return answer;
    account.useFallbackServer = true;
    if (ask(answer)) return answer;
    return {};
}

void choosePacInTestMode(std::int16_t& pac) {
    ServiceAccount& account = serviceAccount();
    const auto answer = ui::inputBox("Seleccione el PAC (1=MySuite Factura, 2=Solución Factible, 3=MySuite Timbrado)",
                                     "PAC", std::to_string(account.pac));
    // Cancelling leaves nothing to read, as an empty answer does; the run cannot go on without a
    // PAC, and the clerk is told so in words instead of the conversion's own.
    const std::string typed = answer.value_or("");
    if (!runtime::parseNumber(typed)) {
        const std::string what = typed.empty() ? std::string("No se eligió el PAC del modo de prueba")
                                               : "\"" + typed + "\" no es el número de un PAC";
        automation::raise(automation::errors::TypeMismatch,
                          what + ", así que no se continúa. Vuelva a intentarlo y escriba 1 (MySuite Factura), "
                                 "2 (Solución Factible) o 3 (MySuite Timbrado).");
    }
    pac = Variant(typed).toInt();
    account.pac = pac;
}

// "MX.<RFC>.<user>", or "USER<RFC>" without a user.
void completeMySuiteUser() {
    ServiceAccount& account = serviceAccount();
    const std::string& rfc = accountRfc();
    account.pacUser = account.pacUser.empty() ? "USER" + rfc : "MX." + rfc + "." + account.pacUser;
}

void completeCredentials(std::int16_t pac) {
    ServiceAccount& account = serviceAccount();
    switch (pac) {
    case 1:
        if (account.testMode)
            account.requestor = service_config::value(service_config::MySuiteTestRequestor);
        else if (account.requestor.empty())
            account.requestor = service_config::value(service_config::MySuiteProductionRequestor);
        completeMySuiteUser();
        break;
    case 3:
        account.requestor = service_config::value(service_config::MySuiteStampOnlyRequestor);
        account.rfc = service_config::value(service_config::MySuiteStampOnlyRFC);
        completeMySuiteUser();
        break;
    case 2:
        account.pacUser = service_config::sfUsuario();
        account.pacPassword = service_config::sfPassword();
        break;
    default:
        break;
    }
}

void showMessageOfTheAnswer(const AnswerExtras& extras) {
    if (extras.messageTitle.empty()) return;
    cfdi::showPushedMessage(Variant(extras.messageId).toLong(), extras.messageTitle, extras.messageBody, extras.messageOptions);
}

// True when the calling product's version may still use the service.
bool versionAllowed(const AnswerExtras& extras) {
    struct Gate {
        const char* prefix;
        const std::string& minimum;
        const char* product;
    };
    const Gate gates[] = {{"TV", extras.minTv, "Tallvane"}, {"PM", extras.minPm, "Penmark"}, {"QN", extras.minQn, "Tallvane"}};
    const std::string& version = hostContext().softwareVersion;
    const Gate* gate = nullptr;
    for (const Gate& g : gates)
        if (version.compare(0, 2, g.prefix) == 0 && version.size() >= 2) gate = &g;
    if (!gate || gate->minimum.empty()) return true;

    std::string own = version.substr(2), least = gate->minimum;
    if (versionNumber(own) >= versionNumber(least)) return true;
    ui::messageBox(std::string("Estimado usuario, se realizaron cambios en el procesamiento de facturación electrónica "
                               "que requiere actualización de su versión de ") +
                       gate->product + ".\r\nNo podra realizar esta operación hasta haber actualizado.",
                   ui::Buttons::OK, ui::Icon::Information, "Advertencia");
    return false;
}

std::string versionPart(const std::string& part) {
    if (part.empty()) return part;
    const auto number = runtime::parseNumber(part);
    // A part that is no number stays as written, so that the whole fails to read as one.
    return number ? runtime::format(*number, "000") : part;
}

}  // namespace

namespace {

void showAccountFailure(const std::exception& e) {
    ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, AccountTitle);
}

// The account service's answer, applied; nothing, after a message, when none came or it cannot
// be read (the pairs before the fault stay applied).
std::optional<AnswerExtras> fetchSettings() {
    serviceAccount().useFallbackServer = false;
    // The account's RFC is the one this answer gives, if any: never an earlier account's.
    serviceAccount().rfc.clear();
    std::string refused;
    const std::string answer = answerFromService(nullptr, &refused);
    if (answer.empty()) {
        ui::messageBox(refused.empty() ? "Hubo un problema al conectarse con el servidor de CFDI" : refused,
                       ui::Buttons::OK, ui::Icon::Information, AccountTitle);
        return std::nullopt;
    }
    try {
        return readAnswer(answer);
    } catch (const std::exception& e) {
        showAccountFailure(e);
    }
    return std::nullopt;
}

}  // namespace

bool getBusinessEntityInfo(std::int16_t& pac) {
    const std::optional<AnswerExtras> extras = fetchSettings();
    if (!extras) return false;
    try {
        ServiceAccount& account = serviceAccount();
        if (account.pac == 0) account.pac = 1;
        if (pac == 0) pac = Variant(account.pac).toInt();
        if (account.testMode) choosePacInTestMode(pac);
        completeCredentials(pac);
        showMessageOfTheAnswer(*extras);
        return versionAllowed(*extras);
    } catch (const std::exception& e) {
        showAccountFailure(e);
    }
    return false;
}

bool settleAccountMode() {
    ServiceAccount& account = serviceAccount();
    // The host's own word comes first, so that whatever a run learned meanwhile, the request and
    // the registration of one manifest go to the same service.
    const std::string setting = parameterText("CFDITestMode");
    if (!setting.empty()) {
        // Any other word ("True", "Sí") would send the request and the registration somewhere the
        // clerk did not choose: it is told, and nothing is sent.
        if (setting != "1" && setting != "0") {
            ui::messageBox(automation::wrongSettingWords("CFDITestMode", setting, "1 (pruebas) ni 0 (producción)"),
                           ui::Buttons::OK, ui::Icon::Information, AccountTitle);
            return false;
        }
        account.testMode = setting == "1";
        return true;
    }
    if (account.modeKnown) return true;
    account.useFallbackServer = false;
    std::string failure;
    const std::string answer = answerFromService(&failure);
    if (answer.empty()) {
        const std::string why =
            failure.empty() ? "El servicio de cuentas de CFDI no tiene la cuenta " +
                                  std::to_string(hostContext().cfdiBusinessEntityId) + "."
                            : "No se pudo consultar el servicio de cuentas de CFDI: " + failure;
        ui::messageBox(why + "\nNo se sabe si la cuenta trabaja en modo de pruebas o de producción; indíquelo en el "
                             "parámetro \"CFDITestMode\" (1 = pruebas, 0 = producción).",
                       ui::Buttons::OK, ui::Icon::Information, AccountTitle);
        return false;
    }
    try {
        forEachPair(answer, [&](std::string_view key, const std::string& value) {
            if (key == "TestMode") account.testMode = answerSwitch(key, value);
        });
        account.modeKnown = true;
        return true;
    } catch (const std::exception& e) {
        showAccountFailure(e);
    }
    return false;
}

bool connectToCFDIServer(std::int16_t& pac) {
    try {
        showStatusWindow("Contactando al servidor de CFDI...");
        ui::doEvents();
        if (getBusinessEntityInfo(pac) && !threadState().runCancelled) return true;
        unloadStatusWindow();
        return false;
    } catch (const std::exception& e) {
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, "Obteniendo variables globales");
    }
    return false;
}

bool checkCertificateExpiry() {
    if (!isOlderLayout()) return true;
    const std::string setting = parameterText("CFDIVigenciaCertificado");
    if (setting.empty()) return true;
    runtime::Date expiry{};
    try {
        expiry = Variant(setting).toDate();
    } catch (const automation::AutomationError& e) {
        if (e.number() != automation::errors::TypeMismatch) throw;
        // Not a date: the run goes on without the reminder, and the clerk learns what to mend.
        ui::messageBox(automation::wrongSettingWords("CFDIVigenciaCertificado", setting, "una fecha (dd/mm/aaaa)") +
                           " Mientras tanto no se avisa cuándo vence el certificado.",
                       ui::Buttons::OK, ui::Icon::Information, "Recordatorio");
        return true;
    }
    const long days = runtime::dayDifference(runtime::now(), expiry);
    if (days < 0) {
        ui::messageBox("Su certificado ya vencio. Tiene que hacer los tramites correspondiente con hacienda.",
                       ui::Buttons::OK, ui::Icon::Information, "Alerta certificado");
        return false;
    }
    if (days <= 30)
        ui::messageBox("Su certificado esta por vencer en " + std::to_string(days) + " días", ui::Buttons::OK,
                       ui::Icon::Information, "Recordatorio");
    return true;
}

std::int32_t versionNumber(std::string& version) {
    const auto first = version.find('.');
    if (first == std::string::npos)
        automation::raise(automation::errors::InvalidCall, "La versión '" + version + "' no tiene la forma n.n.n");
    const std::string a = version.substr(0, first);
    version = version.substr(first + 1);
    const auto second = version.find('.');
    if (second == std::string::npos)
        automation::raise(automation::errors::InvalidCall, "La versión '" + a + "." + version + "' no tiene la forma n.n.n");
    const std::string b = version.substr(0, second);
    const std::string c = version.substr(second + 1);
    return Variant(versionPart(a) + versionPart(b) + versionPart(c)).toLong();
}

}  // namespace cfdi
