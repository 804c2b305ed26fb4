#include "tests/support/postgresql/cluster.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "tests/fixtures/db_fixture.h"

namespace pgtest {

namespace {

std::map<std::string, std::string> readState(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

Cluster load() {
    Cluster c;
    auto state = readState(ADDIN_POSTGRESQL_STATE);
    if (state.empty()) {
        c.reason = std::string("no cluster state in ") + ADDIN_POSTGRESQL_STATE +
                   " (run the tests through ctest, which starts the cluster first)";
        return c;
    }
    if (state["STATUS"] != "ready") {
        c.reason = state["REASON"].empty() ? "the cluster did not start" : state["REASON"];
        return c;
    }
    c.host = state["HOST"];
    c.port = state["PORT"];
    c.user = state["USER"];
    c.driver = state["DRIVER"];
    // The driver manager finds the driver in the cluster's own list (cluster.sh); the host
    // driver that a test runs inherits it.
    ::setenv("ODBCSYSINI", state["ODBCSYSINI"].c_str(), 1);
    std::ifstream password(state["PASSWORD_FILE"]);
    std::getline(password, c.password);
    c.ready = true;
    return c;
}

std::shared_ptr<db::Connection> openAdministration() {
    return db::Connection::open(db::ConnectionDescription::parse(cluster().connectionText("postgres")));
}

}  // namespace

std::string Cluster::connectionText(const std::string& database) const {
    return serverText() + ";Database=" + database + ";Uid=" + user + ";Pwd=" + password;
}

std::string Cluster::serverText() const {
    return "Driver=" + driver + ";Server=" + host + ";Port=" + port;
}

const Cluster& cluster() {
    static const Cluster c = load();
    return c;
}

ServerDatabase::ServerDatabase() {
    static std::atomic<unsigned> counter{0};
    name_ = "cfd_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    openAdministration()->execute("CREATE DATABASE " + name_);
    conn_ = db::Connection::open(db::ConnectionDescription::parse(connectionText()));
    conn_->executeScript(db::fixtures::postgresqlServerSchemaText());
}

int ServerDatabase::takeSqlServersUniqueIndexes() {
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/schema/cfd_server_sqlserver.sql");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // CREATE UNIQUE INDEX name ON dbo.table (columns) [WHERE filter];
    const std::regex index(R"(CREATE UNIQUE INDEX (\w+) ON dbo\.(\w+) (\([^)]*\))([^;]*);)");
    int made = 0;
    for (auto i = std::sregex_iterator(script.begin(), script.end(), index); i != std::sregex_iterator(); ++i, ++made) {
        const std::smatch& m = *i;
        conn_->execute("DROP INDEX IF EXISTS " + m[1].str());
        conn_->execute("CREATE UNIQUE INDEX " + m[1].str() + " ON " + m[2].str() + " " + m[3].str() +
                       " NULLS NOT DISTINCT" + m[4].str());
    }
    return made;
}

ServerDatabase::~ServerDatabase() {
    try {
        if (conn_) conn_->close();
        openAdministration()->execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "dropping the test database " << name_ << ": " << e.what();
    }
}

}  // namespace pgtest
