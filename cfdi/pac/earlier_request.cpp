#include "cfdi/pac/earlier_request.h"

#include "cfdi/pac/pac_client.h"
#include "cfdi/thread_state.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"

namespace cfdi::pac {

namespace {

// The root's attributes that a new sealing of the same sale changes: the date of issue (of the
// CFDI and of the native invoice), the seal and the certificate.
constexpr const char* ResealedAttributes[] = {"fecha", "FechaExpedicion", "sello", "certificado", "noCertificado"};

std::optional<std::string> saleOf(const std::string& text) {
    xml::Document document;
    if (!document.loadXML(text)) return std::nullopt;
    xml::Node root = document.documentElement();
    if (!root) return std::nullopt;
    for (const char* name : ResealedAttributes) root.removeAttribute(name);
    return document.xml();
}

std::string modeText(bool testMode) { return testMode ? "pruebas" : "producción"; }

std::string accountText(const std::string& user, const std::string& rfc, std::optional<bool> testMode) {
    std::string text = "'" + user + "'";
    if (!rfc.empty()) text += " del RFC " + rfc;
    if (testMode) text += " en modo de " + modeText(*testMode);
    return text;
}

std::string documentName(const model::Document& document) { return "El documento " + std::to_string(document.DocumentID); }

// What every text begins with: the document, the PAC, when it was sent and the CFDI's date.
std::string unanswered(const model::Document& document, const StampRecord& record) {
    return documentName(document) + " se envió a timbrar a " + pacName(record.pac) + " el " + record.requestedOn +
           " (CFDI con fecha " + record.fecha + ") y no llegó la respuesta del PAC";
}

// What the user does when only the PAC can tell whether it stamped the text ("consulte ...",
// to follow a lead-in).
std::string askThePac(const StampRecord& record, const std::string& ifStamped) {
    return "consulte con " + std::string(pacName(record.pac)) + " si timbró el CFDI con fecha " + record.fecha +
           ". Si lo timbró, " + ifStamped + " Si no lo timbró, borre el registro '" + record.file.string() +
           "' y vuelva a timbrar el documento.";
}

std::string startOfSentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

constexpr const char* ThatIsTheCfdi = "ese es el CFDI del documento: obtenga su XML del PAC y no lo timbre de nuevo.";

std::string unsettledText(const model::Document& document, const StampRecord& record, Unsettled why,
                          const std::string& detail) {
    const std::string head = unanswered(document, record);
    switch (why) {
    case Unsettled::OtherAccount:
        return head + "; esa solicitud " + detail +
               ". No se envía de nuevo con otra cuenta ni se sella otro CFDI.\r\nVuelva a timbrar el documento cuando "
               "la cuenta sea de nuevo la de esa solicitud, o bien " +
               askThePac(record, ThatIsTheCfdi);
    case Unsettled::LookupFailed:
        return head + ", y " + pacName(record.pac) + " no pudo decir si lo emitió: " + (detail.empty() ? "no respondió." : detail) +
               "\r\nNo se emite otro CFDI mientras no se sepa; vuelva a timbrar el documento más tarde y se consultará "
               "de nuevo.";
    case Unsettled::SaleEdited:
        return head + "; después se modificó el documento. El PAC pudo haber timbrado el CFDI enviado, con los datos "
                      "de entonces, así que no se envía de nuevo ni se sella uno con los datos de hoy.\r\nSi deshace los "
                      "cambios, el próximo timbrado enviará otra vez el CFDI anterior y el PAC dirá si ya lo timbró. Si "
                      "no, " +
               askThePac(record, "ese CFDI, con los datos anteriores, es el del documento: obtenga su XML del PAC y, si "
                                 "los cambios deben valer, cancélelo y emita un documento nuevo.");
    case Unsettled::PastAcceptancePeriod:
        return head + "; pasaron más de 72 horas y el PAC ya no recibe ese CFDI, por lo que no se envía de nuevo ni se "
                      "sella otro.\r\n" +
               startOfSentence(askThePac(record, ThatIsTheCfdi));
    case Unsettled::ResendRefused:
        return head + "; enviado de nuevo, el PAC lo rechazó: " + detail +
               "\r\nEse rechazo no dice si lo timbró la primera vez, así que no se sella otro CFDI.\r\n" +
               startOfSentence(askThePac(record, ThatIsTheCfdi));
    case Unsettled::StampNotGiven:
        return head + "; enviado de nuevo, el PAC respondió que ya lo había timbrado, pero no dio el timbre: " + detail +
               "\r\nObtenga del PAC el CFDI con fecha " + record.fecha +
               ": ese es el CFDI del documento. El registro '" + record.file.string() +
               "' se conserva para que el documento no se timbre dos veces.";
    }
    return head + ".";
}

}  // namespace

bool sameSale(const std::string& recorded, const std::string& current) {
    const auto before = saleOf(recorded);
    return before && before == saleOf(current);
}

std::optional<std::string> otherAccount(const StampRecord& record) {
    const ServiceAccount& account = serviceAccount();
    const std::string& rfc = accountRfc();
    const bool same = record.account == account.pacUser && (record.rfc.empty() || record.rfc == rfc) &&
                      (!record.testMode || *record.testMode == account.testMode);
    if (same) return std::nullopt;
    return "se hizo con la cuenta " + accountText(record.account, record.rfc, record.testMode) +
           ", y la de hoy es " + accountText(account.pacUser, rfc, account.testMode);
}

std::int16_t keepUnsettled(model::Document& document, const StampRecord& record, Unsettled why,
                           const std::string& detail) {
    document.CFDStatusID = -1;
    document.RespuestaError = unsettledText(document, record, why, detail);
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, ui::Icon::Critical, "Timbre pendiente");
    return NotDone;
}

void tellEarlierSaleStored(const model::Document& document, const StampRecord& record) {
    ui::messageBox(documentName(document) + " se envió a timbrar a " + pacName(record.pac) + " el " +
                       record.requestedOn + " y después se modificó; " + pacName(record.pac) +
                       " ya lo había emitido entonces (UUID " + document.RespuestaCFDIFolioFiscal +
                       "), así que se guardó ese CFDI, que lleva los datos del documento de ese momento y no los de "
                       "hoy; sus archivos muestran los datos de ese CFDI.\r\nSi los cambios deben valer, cancele ese CFDI y emita un documento nuevo con ellos.",
                   ui::Buttons::OK, ui::Icon::Information, "Documento modificado");
}

}  // namespace cfdi::pac
