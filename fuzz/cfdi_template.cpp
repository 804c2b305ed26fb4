// The CFDI XML template engine: a template is filled from a document with a few fields, lines,
// a discount and a bank account.
#include <memory>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/model/xml_template.h"
#include "fuzz/harness.h"
#include "platform/xml/document.h"

namespace {

std::shared_ptr<cfdi::model::Document> sampleDocument() {
    static const auto documents = std::make_shared<cfdi::model::Documents>();
    static const auto document = [] {
        auto d = documents->add("ID1");
        d->Serial = "A";
        d->RFCEmisor = "AAA010101AAA";
        d->TotalesTotal = 12.5;
        for (const char* key : {"ID1", "ID2"}) {
            auto line = d->documentItems()->add(key);
            line->ConceptoCodigo = key;
            line->ConceptoDescription = "Tornillo [ConceptoCodigo]";
            line->ConceptoCantidad = 2.5;
        }
        d->bankAccounts()->add("ID9")->BankName = "Banco";
        return d;
    }();
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietUi();
    xml::Document dom;
    if (!dom.loadXML(fuzz::text(data, size))) return 0;
    fuzz::refusing([&] {
        cfdi::model::fillXmlTemplate(dom.childNodes(), *sampleDocument());
        (void)dom.node().xml();
    });
    return 0;
}
