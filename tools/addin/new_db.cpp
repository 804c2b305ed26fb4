#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/db/connection.h"
#include "tests/fixtures/db_fixture.h"
#include "tools/addin/call.h"

namespace addin {

int createDatabase(const std::string& layoutName, const std::string& path, const std::vector<std::string>& seeds) {
    auto layout = db::fixtures::layoutFromName(layoutName);
    if (!layout) {
        std::cerr << "addin: unknown layout " << layoutName << " (ZVK9, QN or SERVER)\n";
        return 2;
    }
    db::fixtures::createDatabase(path, *layout);
    auto conn = db::Connection::openFile(path);
    for (const auto& seed : seeds) {
        std::ifstream in(seed);
        if (!in) {
            std::cerr << "addin: cannot read " << seed << '\n';
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        conn->executeScript(text.str());
    }
    return 0;
}

}  // namespace addin
