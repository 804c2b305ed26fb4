#include "tools/addin/host_form.h"

namespace addin {

using automation::Args;
using automation::Variant;
using automation::VarType;

const automation::ClassInfo& HostForm::classInfo() const {
    static const automation::ClassInfo info =
        automation::ClassBuilder<HostForm>("frmTV")
            .method("OpenDocument", {{"Kind", VarType::String}, {"ID", VarType::Long}}, VarType::Empty,
                    [](HostForm& f, Args& a) {
                        f.openDocument(a.text(0), a.longValue(1));
                        return Variant();
                    })
            .build();
    return info;
}

void HostForm::openDocument(const std::string& kind, std::int32_t id) {
    out_ << "OpenDocument " << kind << ' ' << id << '\n';
    out_.flush();
}

}  // namespace addin
