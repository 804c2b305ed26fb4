// A component library used only by the registry test: it is loaded through the registry file.
#include "platform/automation/registry.h"

using namespace automation;

namespace {

class Greeter : public Object {
public:
    const ClassInfo& classInfo() const override {
        static const ClassInfo info = ClassBuilder<Greeter>("Greeter")
                                          .method("Greet", {{"name", VarType::String}}, VarType::String,
                                                  [](Greeter&, Args& a) { return Variant("Hola " + a.text(0)); })
                                          .build();
        return info;
    }
};

ServerModule& module() {
    static ServerModule m("TestComponent",
                          {{"TestComponent.Greeter", "{11111111-2222-3333-4444-555555555555}", true,
                            [] { return std::make_shared<Greeter>(); }},
                           {"TestComponent.Record", "", false, [] { return std::make_shared<Greeter>(); }}});
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
