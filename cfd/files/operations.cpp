#include "cfd/files/operations.h"

#include "cfd/files/error_message.h"
#include "cfd/files/outlook_mail.h"
#include "cfd/files/printed_forms.h"
#include "cfd/files/stamped_files.h"
#include "cfd/server_call.h"
#include "core/cls_main.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"  // before core/operations.h, which uses it
#include "core/operations.h"

namespace cfd::files {

namespace {

using automation::Args;
using automation::Variant;

std::string optionalText(const Args& args, std::size_t index) {
    return args.has(index) && !args.at(index).isEmptyOrNull() ? args.text(index) : std::string();
}

bool optionalFlag(const Args& args, std::size_t index) {
    return args.has(index) && !args.at(index).isEmptyOrNull() && args.boolean(index);
}

const std::string& allIds() { return core::threadState().allIds; }

}  // namespace

void provideOperations() {
    core::provideOperation("CreateDocumentBasedOnSelectedID", serverCall([](core::ClsMain& self, Args& args) {
        createDocumentBasedOnSelectedID(core::hostConnection(), self.moduleId(), allIds(), args.text(0));
        return Variant();
    }));
    core::provideOperation("CreateCFDPDFold", serverCall([](core::ClsMain& self, Args&) {
        createCFDPDFold(core::hostConnection(), self.moduleId(), allIds());
        return Variant();
    }));
    core::provideOperation("CreateCFDXML", serverCall([](core::ClsMain& self, Args&) {
        createCFDXML(core::hostConnection(), self.moduleId(), allIds());
        return Variant();
    }));
    core::provideOperation("OpenCFDPDF", serverCall([](core::ClsMain& self, Args& args) {
        std::int16_t documentType = args.integer(0);
        openCFDPDF(core::hostConnection(), self.moduleId(), documentType, args.longValue(1));
        args[0] = Variant(documentType);
        return Variant();
    }));
    core::provideOperation("OpenCFD", serverCall([](core::ClsMain&, Args& args) {
        openCFD(core::hostConnection(), args.integer(0), args.longValue(1));
        return Variant();
    }));
    core::provideOperation("CreateCFDHTML", [](core::ClsMain& self, Args&) {
        createCFDHTML(self);
        return Variant();
    });
    core::provideOperation("ShowCFDErrorMessage", [](core::ClsMain& self, Args&) {
        showCFDErrorMessage(core::hostConnection(), self.moduleId(), allIds());
        return Variant();
    });
    core::provideOperation("PrintCFDHTML", serverCall([](core::ClsMain& self, Args& args) {
        printCFDHTML(self, args.integer(0), args.longValue(1));
        return Variant();
    }));
    core::provideOperation("OpenOutlook", [](core::ClsMain&, Args& args) {
        std::string attachment = optionalText(args, 3);
        openOutlook(optionalText(args, 0), optionalText(args, 1), optionalText(args, 2), attachment, optionalFlag(args, 4));
        if (args.has(3)) args[3] = Variant(attachment);
        return Variant();
    });
}

}  // namespace cfd::files
