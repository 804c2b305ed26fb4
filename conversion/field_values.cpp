#include "conversion/field_values.h"

#include "core/to_number.h"
#include "platform/db/recordset.h"

namespace conversion {

void writeFields(db::Recordset& row, const FieldValues& fields) {
    for (const auto& field : fields) {
        if (field.quantityTimesPrice) {
            row.setValue(field.name,
                         core::toNumber(row.value("Quantity")) * core::toNumber(row.value("Price Unit")));
        } else {
            row.setValue(field.name, field.value);
        }
    }
}

}  // namespace conversion
