// Times each hostile input through the product beside the bare cost of the same amount of
// ordinary work in the same run, and prints both with their ratio:
//   - a nested-entity document refused, beside parsing a plain document of the same size;
//   - a service's answer of 106 kB whose one entity is referenced 2,000 times, refused as an
//     answer (for its document type declaration) and as any other document (for what its
//     references bring in), beside parsing a plain document of the same size;
//   - a stamp page of a megabyte read, beside one pass that copies it and counts its blanks;
//   - a template of 8,000 groups cut into sections, beside one search for its group markers;
//   - a query nested 10,000 parentheses deep refused, beside translating a flat one as long;
//   - a query of 60 kB nested 199 levels translated, beside translating a flat one as long;
//   - a selection of 15,000 keys checked, beside counting its commas.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "core/selection.h"
#include "platform/db/dialect.h"
#include "platform/ui/scripted_ui.h"
#include "platform/xml/document.h"
#include "printing/report/report_template.h"
#include "printing/report/text_search.h"

namespace {

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    try {
        work();
    } catch (const std::exception&) {
        // a refusal is the product's answer to a hostile input
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compare(const char* what, const std::function<void()>& product, const std::function<void()>& bare) {
    double productTime = 1e9, bareTime = 1e9;
    for (int round = 0; round < 3; ++round) {
        productTime = std::min(productTime, seconds(product));
        bareTime = std::min(bareTime, seconds(bare));
    }
    std::printf("%-44s product %9.4f s   bare %9.4f s   ratio %8.1f\n", what, productTime, bareTime,
                productTime / std::max(bareTime, 1e-9));
}

std::string fileText(const std::string& relative) {
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

volatile std::size_t sink = 0;

}  // namespace

int main() {
    ui::installForThread(std::make_shared<ui::ScriptedUi>());

    const std::string nested = fileText("fuzz/corpus/xml_document/nested_entities.xml");
    const std::string plain = "<r>" + std::string(nested.size() - 7, 'x') + "</r>";
    compare("nested-entity document (refused)", [&] { xml::Document().loadXML(nested); },
           [&] { xml::Document().loadXML(plain); });

    const std::string entityAnswer = fileText("fuzz/corpus/xml_document/single_entity_answer.xml");
    const std::string plainAnswer = "<r>" + std::string(entityAnswer.size() - 7, 'x') + "</r>";
    compare("answer of one entity 2,000 times (refused)",
            [&] { xml::Document().loadXML(entityAnswer, {.fromNetwork = true}); },
            [&] { xml::Document().loadXML(plainAnswer, {.fromNetwork = true}); });
    compare("document of one entity 2,000 times (refused)", [&] { xml::Document().loadXML(entityAnswer); },
            [&] { xml::Document().loadXML(plainAnswer); });

    std::string page = "<b>FOLIO FISCAL:</b> 6F1D</td><b>SELLO SAT:</b><br><pre>c2Vsbg==</pre>";
    while (page.size() < (1u << 20)) page += "  <br> \xC3\x83\xE2\x80\x9C ";
    const auto documents = std::make_shared<cfdi::model::Documents>();
    compare("stamp page of 1 MB", [&] { cfdi::pac::mysuite::mySuiteLeerTimbreHTML(page, *documents->add("ID" + std::to_string(++sink))); },
           [&] { std::string copy = page; sink = sink + std::count(copy.begin(), copy.end(), ' '); });

    std::string groups;
    for (int i = 0; i < 8000; ++i) groups += "<GROUPH G" + std::to_string(i) + " Client>" + std::string(200, 'x');
    groups += "<DETAIL>d</DETAIL>";
    compare("template of 8,000 groups without end markers", [&] { report::parseTemplate(groups); },
           [&] {
               for (std::size_t at = report::findNoCase(groups, "<GROUPH"); at != report::npos;
                    at = report::findNoCase(groups, "<GROUPH", at + 1))
                   ++sink;
           });

    const std::string deep = "SELECT " + std::string(10000, '(') + "1" + std::string(10000, ')');
    std::string flat = "SELECT 1";
    while (flat.size() < deep.size()) flat += "+1";
    compare("query nested 10,000 deep (refused)", [&] { db::translateSql(deep); }, [&] { db::translateSql(flat); });

    const std::string levels = fileText("fuzz/corpus/dialect/nested_199_levels.sql");
    std::string level = "SELECT 'x'";
    while (level.size() < levels.size()) level += " & 'texto de relleno'";
    compare("query of 60 kB nested 199 levels", [&] { db::translateSql(levels); }, [&] { db::translateSql(level); });

    std::string ids = "1";
    for (int id = 2; id <= 15000; ++id) ids += ", " + std::to_string(id);
    compare("selection of 15,000 keys", [&] { sink = sink + core::parseSelection(ids)->size(); },
           [&] { sink = sink + std::count(ids.begin(), ids.end(), ','); });
    return 0;
}
