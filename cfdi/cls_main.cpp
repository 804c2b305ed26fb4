#include "cfdi/cls_main.h"

#include "cfdi/entry_operations.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"

namespace cfdi {

namespace {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using V = automation::VarType;

// A method without arguments or result; a host database another desk keeps past the wait, or
// whose file could not be read, is told in a box (core/busy_host.h).
std::function<Variant(ClsMain&, Args&)> plain(void (*operation)()) {
    return [operation](ClsMain&, Args&) {
        core::tellingHostOutOfReach(operation, core::componentName());
        return Variant();
    };
}

automation::ClassInfo buildClassInfo() {
    return ClassBuilder<ClsMain>("clsMain")
        .property("Conn", V::Object, {}, [](ClsMain&, const Variant& v) { setConn(v.toObject()); })
        .property("CFDIBusinessEntityID", V::Long, {},
                  [](ClsMain&, const Variant& v) { hostContext().cfdiBusinessEntityId = v.toLong(); })
        .property("DocumentTypeID", V::Integer, {},
                  [](ClsMain&, const Variant& v) { hostContext().documentTypeId = v.toInt(); })
        .property("SoftwareZVK", V::String, {}, [](ClsMain&, const Variant& v) { setSoftwareZVK(v.toText()); })
        .property("SoftwareVersion", V::String, {},
                  [](ClsMain&, const Variant& v) { hostContext().softwareVersion = v.toText(); })
        .property("RFC", V::String, {}, [](ClsMain&, const Variant& v) { hostContext().rfc = v.toText(); })
        .property("AllIDs", V::String, {}, [](ClsMain&, const Variant& v) { hostContext().allIds = v.toText(); })
        .property("ShowMsg", V::Boolean, {}, [](ClsMain&, const Variant& v) { hostContext().showMsg = v.toBool(); })
        .method("Timbrar", {}, V::Empty, plain(timbrar))
        .method("CancelarYTimbrar", {}, V::Empty, plain(cancelarYTimbrar))
        .method("MostrarError", {}, V::Empty, plain(mostrarError))
        .method("EnviarCFDPorMail", {}, V::Empty, plain(enviarCFDPorMail))
        .method("AbrirDocumento", {{"FileExtension", V::String}}, V::Empty,
                [](ClsMain&, Args& a) {
                    core::tellingHostOutOfReach([&] { abrirDocumento(a.text(0)); }, core::componentName());
                    return Variant();
                })
        .method("SFGenerarManifiesto",
                {{"RazonSocial", V::String},
                 {"RFC", V::String},
                 {"Calle", V::String},
                 {"NumExt", V::String},
                 {"Colonia", V::String},
                 {"CodigoPostal", V::String},
                 {"Delegacion", V::String},
                 {"Estado", V::String},
                 {"Pais", V::String},
                 {"Email", V::String}},
                V::Boolean, [](ClsMain&, Args& a) { return Variant(sfGenerarManifiesto(a)); })
        .method("SFEnviarManifiesto", {}, V::Boolean, [](ClsMain&, Args&) { return Variant(sfEnviarManifiesto()); })
        .method("ExecuteFunction", {{"FunctionName", V::String}}, V::Empty,
                [](ClsMain&, Args& a) {
                    core::tellingHostOutOfReach([&] { executeFunction(a.text(0)); }, core::componentName());
                    return Variant();
                })
        .build();
}

}  // namespace

ClsMain::ClsMain() { hostContext().showMsg = true; }

const automation::ClassInfo& ClsMain::classInfo() const {
    static const automation::ClassInfo info = buildClassInfo();
    return info;
}

std::shared_ptr<ClsMain> createClsMain() { return std::make_shared<ClsMain>(); }

void setConn(const automation::ObjectRef& connection) {
    auto conn = std::dynamic_pointer_cast<db::Connection>(connection);
    if (connection && !conn) automation::raiseTypeMismatch();
    hostContext().conn = std::move(conn);
}

void setSoftwareZVK(const std::string& text) { hostContext().dataStructureVersion = text == "ZVK9" ? OlderLayout : NewerLayout; }

}  // namespace cfdi
