#include "cfd/files/stamp_values.h"

#include "cfd/cfdi_stamped.h"
#include "core/text_helpers.h"
#include "core/thread_state.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

namespace {

constexpr int LineWidth = 90;

std::string attribute(const std::string& xml, const char* name) { return core::getTagValue(xml, name, "\"", "", ""); }

}  // namespace

void refreshStampValues(db::Connection* conn, const std::string& table, const std::string& key, std::int32_t documentId,
                        const char* noXmlText) {
    // That component alone writes the stamp values of the documents it stamped (the seal and the
    // Base64 certificate of a CFDI, not what a CFD's XML holds).
    if (isStampedByCfdiComponent(conn, table, key, documentId)) return;
    auto row = core::requireConnection(conn).openRecordset(
        "SELECT * FROM [" + table + "CFD] WHERE [" + key + "]= " + std::to_string(documentId), db::CursorKind::ForwardOnly,
        db::LockKind::Optimistic);
    if (row->eof()) {
        row->close();
        return;
    }
    const std::string xml = row->value("CFDFileXML").textOr("");
    if (xml.empty()) {
        ui::inform(noXmlText, "Generación de HTML");
    } else {
        row->setValue("CFDSello", core::wrapText(attribute(xml, "sello"), LineWidth));
        row->setValue("CFDCadenaOriginal", core::wrapText(core::getTagValue(xml, "CadenaOriginal", ">", "<", ""), LineWidth));
        row->setValue("CFDCertificado", attribute(xml, "noCertificado"));
        // Both names begin with a blank, so that noAprobacion is not found inside anoAprobacion.
        row->setValue("CFDAprobacion", attribute(xml, " noAprobacion") + "/" + attribute(xml, " anoAprobacion"));
        row->update();
    }
    row->close();
}

}  // namespace cfd::files
