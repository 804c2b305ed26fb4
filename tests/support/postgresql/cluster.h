#pragma once
// The throwaway PostgreSQL cluster that the CTest fixture "postgresql" starts (cluster.sh), and
// databases of their own on it for the tests that reach a server engine through ODBC.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/service_rule.h"

namespace pgtest {

struct Cluster {
    bool ready = false;
    std::string reason;  // why it is not ready
    std::string host, port, user, password, driver;
    // An ODBC connection text to one database of the cluster, the account included.
    std::string connectionText(const std::string& database) const;
    // The driver and the server, without database or account: what a profile's data source holds.
    std::string serverText() const;
};

// The cluster as the fixture left it.
const Cluster& cluster();

// A fresh database on the cluster with the CFD server schema, dropped with the object.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Its unique indexes become those the CFD server's script for SQL Server declares
    // (tests/fixtures/schema/cfd_server_sqlserver.sql), under that engine's rule that Null values
    // in a unique index are equal: PostgreSQL's NULLS NOT DISTINCT. Returns how many it made.
    int takeSqlServersUniqueIndexes();

    const std::string& name() const { return name_; }
    std::string connectionText() const { return cluster().connectionText(name_); }
    db::Connection& conn() { return *conn_; }
    const std::shared_ptr<db::Connection>& connection() const { return conn_; }

private:
    std::string name_;
    std::shared_ptr<db::Connection> conn_;
};

}  // namespace pgtest

// Skips the test, saying why, when the cluster could not start (fails it under CI).
#define SKIP_WITHOUT_POSTGRESQL() SKIP_UNLESS_SERVICE("The PostgreSQL cluster", pgtest::cluster().reason)

