#pragma once
// What the triggers of a table give the client of a statement that fires them, for the tests'
// driver (driver.cpp says what it models and what it does not). SQL Server runs a trigger once
// per statement, even one that changes no row, and each statement of the trigger's body gives
// the client a result of its own before the statement's, unless the body sets NOCOUNT on: a
// SELECT its rows, an INSERT, UPDATE or DELETE its count of rows changed. The triggers are those
// of the SQLite file (CREATE TRIGGER name AFTER INSERT|UPDATE|DELETE ON table BEGIN ...; END),
// which SQLite itself runs for each row changed.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace fake_sqlserver {

// One statement of a trigger's body, as the client sees it.
struct TriggerStep {
    bool selects = false;  // a SELECT, whose rows the client gets; else a write, whose count it gets
    std::string sql;       // the statement as the body writes it
};

// The steps of the triggers the statement (in SQLite's text: an INSERT, UPDATE or DELETE) fires,
// trigger after trigger in the order they were made; none for any other statement.
std::vector<TriggerStep> triggerSteps(sqlite3* db, const std::string& statement);

}  // namespace fake_sqlserver
