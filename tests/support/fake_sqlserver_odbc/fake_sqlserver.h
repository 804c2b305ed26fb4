#pragma once
// How a test reaches the tests' SQL Server driver (driver.cpp): the connection text of a
// database file, and the statement texts the driver was given. A file "<database>.password"
// holds the only password the driver's login takes.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace fake_sqlserver {

struct Options {
    std::string database;        // the SQLite file behind the driver, with the CFD server's tables
    std::string record;          // the file the driver appends every statement text to
    int lockAnswer = 0;          // what sp_getapplock answers inside a transaction
    int fullFile = 0;            // 1105 (data file), 1101 (its disk) or 9002 (log): full, every write refused
};

inline std::string braced(const std::string& value) {
    std::string out = "{";
    for (const char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
    return out + "}";
}

// The ODBC connection text, the driver named by its path.
inline std::string connectionText(const Options& o) {
    std::string text = std::string("Driver=") + FAKE_SQLSERVER_ODBC + ";Database=" + braced(o.database) +
                       ";Record=" + braced(o.record) + ";LockAnswer=" + std::to_string(o.lockAnswer);
    if (o.fullFile != 0) text += ";FullFile=" + std::to_string(o.fullFile);
    return text;
}

// The statement texts recorded so far, in order.
inline std::vector<std::string> recorded(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The layer sends one statement a call, but for a new row's insert, whose batch reads the key
// back: DECLARE @acc_key TABLE (...); INSERT ... OUTPUT ... INTO @acc_key ...; SELECT k FROM @acc_key.
inline bool isOneStatementOrNewRowsInsert(const std::string& text) {
    if (text.find(';') == std::string::npos) return true;
    return std::count(text.begin(), text.end(), ';') == 2 &&
           text.starts_with("DECLARE @acc_key TABLE (k bigint); INSERT INTO ") &&
           text.ends_with("; SELECT k FROM @acc_key");
}

}  // namespace fake_sqlserver
