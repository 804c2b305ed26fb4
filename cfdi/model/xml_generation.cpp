#include "cfdi/model/xml_generation.h"

#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/local_taxes.h"
#include "cfdi/model/tax_entries.h"
#include "cfdi/model/xml_template.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/fs/windows_path.h"
#include "platform/xml/document.h"

namespace cfdi::model {

namespace {

constexpr int TemplateUnreadable = automation::errors::ObjectError + 0x2302;

}  // namespace

std::filesystem::path templateFile(std::string_view setting, int accountPac) {
    const std::filesystem::path folder = componentFolder();
    if (!setting.empty()) {
        // Relative to the component's folder, also when written with a leading separator.
        std::string relative = fs::localPath(setting);
        relative.erase(0, relative.find_first_not_of('/'));
        return folder / relative;
    }
    return folder / (accountPac == 1 ? "XMLMySuite.Standard.xml" : "XMLSAT.Standard.xml");
}

std::string fillTemplateFile(const std::filesystem::path& file, Document& document) {
    xml::Document dom;
    // A template that cannot be read is the XML step's failure, not an empty XML to send.
    if (!dom.load(file))
        automation::raise(TemplateUnreadable,
                          "No se pudo leer la plantilla XML '" + file.string() + "': " + dom.parseError().describe());
    fillXmlTemplate(dom.childNodes(), document);
    // A CFDI's local taxes travel in their complement, and every tax at each of its rates in an
    // entry of its own: what the template's fields, one total of each kind, cannot shape.
    if (const xml::Node root = dom.documentElement(); root.isNull()) {
    } else if (root.localName() == "Comprobante" && root.namespaceUri() == CfdiNamespace) {
        addTaxEntriesByRate(root, document);
        addLocalTaxesComplement(root, document);
    } else {
        addNativeTaxEntriesByRate(root, document);
    }
    return foldAccents(dom.xml());
}

std::string foldAccents(std::string_view text) {
    static const std::pair<std::string_view, char> folds[] = {
        {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'},
        {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'},
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool folded = false;
        for (const auto& [accented, plain] : folds) {
            if (text.compare(i, accented.size(), accented) == 0) {
                out += plain;
                i += accented.size();
                folded = true;
                break;
            }
        }
        if (!folded) out += text[i++];
    }
    return out;
}

std::string Document::getXml() {
    // Retail addenda only for one of the known receivers, and only with a supplier number.
    Cliente = retailCustomer(RFCReceptor);
    if (core::toNumber(automation::Variant(ComprobanteExNumeroDeProveedor)) == 0) Cliente.clear();

    const std::int32_t pac = accountPac();
    const std::string setting = getParameter("XMLMySuite").textOr("");
    std::string text = fillTemplateFile(templateFile(setting, pac), *this);

    showProcessStep(1);
    if (pac != 1) text = convertirXmlAnexo20(text);
    return text;
}

}  // namespace cfdi::model
