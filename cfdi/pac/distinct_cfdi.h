#pragma once
// Two documents of one stamping run never send the same CFDI text. A PAC answers a text it
// stamped before with the stamp it gave, so a sale whose CFDI came out the same as another's of
// the run (the same customer and lines, loaded in the same second) would get that one's stamp.
// While a DistinctCfdiRun lives on the thread (one stamping run), every text sent is remembered;
// a document whose CFDI would be one sent before gets a later fecha (the next second, waited for
// on the clock when it has not come yet) and its CFDI is built again.

#include <functional>
#include <memory>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac {

class DistinctCfdiRun {
public:
    DistinctCfdiRun();
    ~DistinctCfdiRun();
    DistinctCfdiRun(const DistinctCfdiRun&) = delete;
    DistinctCfdiRun& operator=(const DistinctCfdiRun&) = delete;

    struct Sent;

private:
    std::unique_ptr<Sent> owned_;
};

// The document's CFDI as `build` makes it, made again with a later fecha as long as the run sent
// that text already. Outside a run, `build` once.
std::string distinctCfdi(model::Document& document, const std::function<std::string()>& build);
// A text that goes to a PAC: no other document of the run sends it again.
void rememberSentCfdi(const std::string& text);

}  // namespace cfdi::pac
