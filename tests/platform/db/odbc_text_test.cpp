// Which connection descriptions go to a server engine through ODBC, and the text the driver
// manager receives: the account added, the password kept out of what is shown.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/odbc_text.h"

namespace {

struct Case {
    const char* what;
    db::ConnectionDescription description;
    bool odbc;
    const char* shown;  // for the ODBC cases
    const char* full;
};

db::ConnectionDescription profile(std::string provider, std::string dataSource, std::string catalog = "",
                                  std::string user = "", std::string password = "") {
    return {std::move(provider), std::move(dataSource), std::move(catalog), std::move(user), std::move(password)};
}

TEST(ODBCConnectionText, ChoosesTheEngineAndComposesTheText) {
    const Case cases[] = {
        {"a file stays SQLite", profile("SQLite", "/srv/cfd/server.db"), false, "", ""},
        {"a file path with blanks and a semicolon", profile("SQLite", "/srv/a;b c.db"), false, "", ""},
        {"the profile's parts complete a driver text",
         profile("SQLite", "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433", "cfdserver", "orrick", "p;w}d"),
         true, "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;Database=cfdserver",
         "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;Database=cfdserver;UID=orrick;PWD={p;w}}d}"},
        {"values in the text win over the profile's",
         profile("", "DRIVER=FreeTDS;SERVER=srv;DATABASE=CFD;UID=cfd;PWD=secret", "other", "x", "y"), true,
         "DRIVER=FreeTDS;SERVER=srv;DATABASE=CFD", "DRIVER=FreeTDS;SERVER=srv;DATABASE=CFD;UID=cfd;PWD=secret"},
        {"a data source name", profile("", "dsn=cfd;uid=u"), true, "dsn=cfd", "dsn=cfd;UID=u"},
        {"a bare name with the ODBC provider", profile("MSDASQL.1", "cfdserver", "", "u", "pw"), true, "DSN=cfdserver",
         "DSN=cfdserver;UID=u;PWD=pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.description.isOdbc(), c.odbc);
        EXPECT_EQ(c.description.isSQLite(), !c.odbc);
        if (!c.odbc) continue;
        const db::OdbcText text = db::odbcText(c.description);
        EXPECT_EQ(text.shown, c.shown);
        EXPECT_EQ(text.full, c.full);
    }
}

TEST(ODBCConnectionText, AWholeTextIsParsedAsOneAndItsPasswordIsNotShown) {
    const auto d = db::ConnectionDescription::parse("Driver={PostgreSQL Unicode};Server=h;Port=1;Database=d;Uid=u;Pwd=s3cr3t");
    EXPECT_TRUE(d.isOdbc());
    const db::OdbcText text = db::odbcText(d);
    EXPECT_EQ(text.shown, "Driver={PostgreSQL Unicode};Server=h;Port=1;Database=d");
    EXPECT_EQ(text.password, "s3cr3t");
    EXPECT_NE(text.full.find("PWD=s3cr3t"), std::string::npos);
    // The ADO form of the original server stays what it was.
    EXPECT_FALSE(db::ConnectionDescription::parse("Provider=SQLOLEDB.1;Data Source=srv01").isOdbc());
}

}  // namespace
