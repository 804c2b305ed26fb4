// Text the server would refuse is refused before it is stored, whatever engine holds the server
// database: the limits are those its columns declare.
#include <string>

#include "cfd/upload_document.h"
#include "core/utf8.h"
#include "platform/automation/error.h"
#include "platform/db/recordset.h"

namespace cfd {

namespace {

constexpr std::size_t ShownCharacters = 40;

// The start of a value, enough for the user to find it in the document or its client.
std::string beginning(const std::string& text) {
    const std::u32string characters = core::utf8::decode(text);
    if (characters.size() <= ShownCharacters) return text;
    return core::utf8::encode(characters.substr(0, ShownCharacters)) + "…";
}

}  // namespace

void refuseTextBeyondLimits(const db::Recordset& row, std::int32_t documentId) {
    for (std::size_t i = 0; i < row.fieldCount(); ++i) {
        const db::FieldInfo& field = row.field(i);
        if (field.definedSize <= 0) continue;
        const automation::Variant value = row.value(i);
        const auto* text = value.get<std::string>();
        if (!text) continue;
        const std::size_t length = core::utf8::length(*text);
        if (length <= static_cast<std::size_t>(field.definedSize)) continue;
        automation::raise(automation::errors::ObjectError,
                          "El documento " + std::to_string(documentId) + " no se envió: el campo " + field.column +
                              " admite como máximo " + std::to_string(field.definedSize) +
                              " caracteres en el servidor de facturación electrónica y el valor \"" + beginning(*text) +
                              "\" tiene " + std::to_string(length) + ". Corrija el dato y vuelva a enviarlo.");
    }
}

}  // namespace cfd
