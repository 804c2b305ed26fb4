#include "cfdi/model/record.h"

#include <algorithm>
#include <cctype>

#include "core/component.h"
#include "platform/ui/message_box.h"

namespace cfdi::model {

automation::VarType varType(FieldKind kind) {
    using automation::VarType;
    switch (kind) {
        case FieldKind::Text: return VarType::String;
        case FieldKind::Int16: return VarType::Integer;
        case FieldKind::Long: return VarType::Long;
        case FieldKind::Double: return VarType::Double;
        case FieldKind::Bool: return VarType::Boolean;
        case FieldKind::Date: return VarType::Date;
        case FieldKind::Optional: return VarType::Variant;
    }
    return VarType::Variant;
}

bool sameFieldName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

void reportUnknownField(std::string_view fieldName) {
    ui::messageBox("Campo '" + std::string(fieldName) + "' no encontrado", ui::Buttons::OK, ui::Icon::None,
                   core::componentName());
}

}  // namespace cfdi::model
