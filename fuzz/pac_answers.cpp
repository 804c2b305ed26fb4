// PAC answers and the stamp readers. The first byte chooses the reader; the rest is the answer.
#include <memory>
#include <string>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/thread_state.h"
#include "fuzz/harness.h"

namespace {

void readMySuite(std::string_view text) {
    const cfdi::pac::mysuite::Answer answer(text);
    using namespace cfdi::pac::mysuite::paths;
    for (const char* path : {Result, Code, Description, Data, Serial, IssuedTimeStamp, ResponseData3})
        fuzz::refusing([&] { (void)answer.text(path); });
    fuzz::refusing([&] { (void)answer.errorText(); });
    fuzz::refusing([&] { (void)cfdi::pac::mysuite::timeStampDate(answer.text(TimeStamp)); });
}

void readSolucionFactible(std::string_view text, bool testMode) {
    cfdi::serviceAccount().testMode = testMode;
    const cfdi::pac::sf::Answer answer(text);
    using cfdi::pac::sf::Record;
    for (Record record : {Record::StampReturn, Record::StampFirstResult, Record::CancelReturn, Record::ManifestReturn,
                          Record::RegistrationReturn})
        for (const char* field : {"status", "mensaje", "cfdiTimbrado", "uuid", "manifiestoContent"})
            fuzz::refusing([&] { (void)answer.field(record, field); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::quietUi();
    const std::string answer(fuzz::text(data + 1, size - 1));
    const auto documents = std::make_shared<cfdi::model::Documents>();
    const auto document = documents->add("ID1");
    switch (data[0] % 5) {
    case 0: fuzz::refusing([&] { readMySuite(answer); }); break;
    case 1: fuzz::refusing([&] { readSolucionFactible(answer, false); }); break;
    case 2: fuzz::refusing([&] { readSolucionFactible(answer, true); }); break;
    case 3: fuzz::refusing([&] { cfdi::pac::mysuite::mySuiteLeerTimbreXML(answer, *document); }); break;
    default: fuzz::refusing([&] { cfdi::pac::mysuite::mySuiteLeerTimbreHTML(answer, *document); }); break;
    }
    return 0;
}
