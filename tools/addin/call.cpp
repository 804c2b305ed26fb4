#include "tools/addin/call.h"

#include <unistd.h>

#include <iostream>

#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_ui.h"
#include "platform/ui/terminal_ui.h"
#include "tools/addin/host_form.h"

namespace addin {

using automation::CallKind;
using automation::ObjectRef;
using automation::Variant;

namespace {

// "@db:FILE" is an opened database of that file; anything else is passed as text and the
// member's declared types convert it.
Variant argumentValue(const std::string& text) {
    if (text.starts_with("@db:")) return Variant(db::Database::open(text.substr(4)));
    return Variant(text);
}

void installUi(const Options& options, std::ostream& out) {
    if (options.interactive && isatty(STDIN_FILENO))
        ui::install(std::make_shared<ui::TerminalUi>(std::cin, out));
    else
        ui::install(std::make_shared<ui::ScriptedUi>(options.answers, &out));
}

}  // namespace

int runCall(const Options& options, std::ostream& out) {
    installUi(options, out);

    ObjectRef object = automation::createObject(options.progId);
    const auto& info = object->classInfo();

    if (options.database) object->put("Conn", Variant(db::Connection::openFile(*options.database)));
    if (info.find("frmTV")) object->put("frmTV", Variant(std::make_shared<HostForm>(out)));
    for (const auto& [name, value] : options.properties) object->put(name, Variant(value));

    std::vector<Variant> args;
    for (const auto& a : options.arguments) args.push_back(argumentValue(a));

    const automation::Member* member = info.find(options.member);
    CallKind kind = member && member->isProperty && args.empty() ? CallKind::PropertyGet : CallKind::Method;
    Variant result = object->invoke(options.member, kind, args);
    if (!result.isEmpty()) out << automation::describe(result) << '\n';

    if (info.find("RefreshGrid")) out << "RefreshGrid=" << (object->get("RefreshGrid").toBool() ? "True" : "False") << '\n';
    out.flush();
    return 0;
}

}  // namespace addin
