#include "tools/addin/options.h"

#include <stdexcept>
#include <string_view>

namespace addin {

const char* usage() {
    return "usage: addin [--db FILE] [--set NAME=VALUE]... [--answer TEXT]... [--fill FORM.CONTROL=VALUE]...\n"
           "             [--press FORM.BUTTON]... [--interactive] [--gui [--screenshots DIR]] PROGID MEMBER [ARG]...\n"
           "       addin register | unregister\n"
           "       addin new-db --layout ZVK9|QN|SERVER [--seed FILE.sql]... FILE\n"
           "An argument written @db:FILE is passed as an opened database of that file.\n";
}

namespace {

// "FORM.CONTROL=VALUE" (a fill) or "FORM.BUTTON" (a press).
FormStep formStep(const std::string& text, bool fill) {
    const auto dot = text.find('.');
    const auto eq = fill ? text.find('=') : std::string::npos;
    if (dot == std::string::npos || dot == 0 || (fill && (eq == std::string::npos || eq < dot + 2)) ||
        (!fill && dot + 1 >= text.size()))
        throw std::invalid_argument(fill ? "--fill takes FORM.CONTROL=VALUE" : "--press takes FORM.BUTTON");
    FormStep step{text.substr(0, dot), text.substr(dot + 1, fill ? eq - dot - 1 : std::string::npos), std::nullopt};
    if (fill) step.value = text.substr(eq + 1);
    return step;
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(a) + " needs a value");
            return argv[++i];
        };
        const bool callArguments =
            rest.size() >= 2 && rest[0] != "new-db" && rest[0] != "register" && rest[0] != "unregister";
        if (callArguments) {
            rest.emplace_back(a);  // after PROGID MEMBER everything is the call's own
        } else if (a == "--db") {
            o.database = value();
        } else if (a == "--set") {
            std::string kv = value();
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) throw std::invalid_argument("--set takes NAME=VALUE");
            o.properties.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--answer") {
            o.answers.push_back(value());
        } else if (a == "--fill" || a == "--press") {
            o.formSteps.push_back(formStep(value(), a == "--fill"));
        } else if (a == "--interactive") {
            o.interactive = true;
        } else if (a == "--gui") {
            o.gui = true;
        } else if (a == "--screenshots") {
            o.screenshots = value();
        } else if (a == "--layout") {
            o.layout = value();
        } else if (a == "--seed") {
            o.seeds.push_back(value());
        } else if (a == "--help" || a == "-h") {
            throw std::invalid_argument("");
        } else if (a.starts_with("--")) {
            throw std::invalid_argument("unknown option " + std::string(a));
        } else {
            rest.emplace_back(a);
        }
    }
    if (rest.empty()) throw std::invalid_argument("nothing to do");
    if (o.screenshots && !o.gui) throw std::invalid_argument("--screenshots needs --gui");
    if (rest[0] == "register" || rest[0] == "unregister") {
        o.command = rest[0];
    } else if (rest[0] == "new-db") {
        if (rest.size() != 2 || o.layout.empty()) throw std::invalid_argument("new-db takes --layout and one FILE");
        o.command = "new-db";
        o.arguments = {rest[1]};
    } else {
        if (rest.size() < 2) throw std::invalid_argument("a program identifier and a member are needed");
        o.command = "call";
        o.progId = rest[0];
        o.member = rest[1];
        o.arguments.assign(rest.begin() + 2, rest.end());
    }
    return o;
}

}  // namespace addin
