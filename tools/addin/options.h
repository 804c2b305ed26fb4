#pragma once
// The driver's command line:
//   addin [--db FILE] [--set NAME=VALUE]... [--answer TEXT]... [--fill FORM.CONTROL=VALUE]...
//         [--press FORM.BUTTON]... [--interactive] [--gui [--screenshots DIR]] PROGID MEMBER [ARG]...
//   addin register | unregister | new-db --layout ZVK9|QN|SERVER [--seed FILE.sql]... FILE

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace addin {

// One step of filling a modal form: a control set to a value, or a button pressed (no value).
struct FormStep {
    std::string form;
    std::string control;
    std::optional<std::string> value;
};

struct Options {
    std::optional<std::string> database;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> answers;
    std::vector<FormStep> formSteps;  // in the order given
    bool interactive = false;
    bool gui = false;                         // the desktop presenter
    std::optional<std::string> screenshots;  // with gui: the folder of the windows' pictures
    std::string command;  // "call", "register", "unregister", "new-db"
    std::string progId;
    std::string member;
    std::vector<std::string> arguments;
    std::string layout;  // new-db
    std::vector<std::string> seeds;  // new-db
};

// Throws std::invalid_argument with a usage message.
Options parseOptions(int argc, char** argv);
const char* usage();

}  // namespace addin
