#include "cfdi/pac/mysuite/lookup.h"

#include "cfdi/document_files.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/transport.h"
#include "core/to_number.h"

namespace cfdi::pac::mysuite {

void lookUpUuid(model::Document& document, std::string& uuid) {
    const Answer answer(mySuiteRequest("LOOKUP_ISSUED_BATCH_AND_SERIAL", document.Serial, document.Folio, ""));
    const double count = core::toNumber(automation::Variant(answer.text(paths::ResponseData1)));
    if (count < 1) return;
    const xml::Document found = parseFoundDocuments(foundDocumentsText(answer.text(paths::ResponseData2)), false);
    const std::string date = documentDateText(hostDocumentId(document.DocumentID)).textOr("");
    if (auto issued = uuidIssuedOn(found, static_cast<long>(count), date)) uuid = *issued;
}

}  // namespace cfdi::pac::mysuite
