#pragma once
// What every engine does with the values a new row is added with, held against each engine's
// connection by its own test: the server's docDocumentCFD (BusinessEntityID, DocumentTypeID
// SMALLINT, DocumentID, TotalLetter, the file CFDFilePDF) on it.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace db_test {

// The insert itself writes them (the row is there with them before Update), converted to their
// columns' types (5.0 into a SMALLINT, a Null into a binary column); they stay in the row, and a
// row lost with a rolled-back transaction is written again with them. A field the row cannot take
// (unknown, or the key the database gives) is refused before anything is written.
inline void newRowIsInsertedWithTheValuesItIsAddedWith(db::Connection& c) {
    using automation::Variant;
    const char* const stored =
        "SELECT count(*) FROM docDocumentCFD WHERE BusinessEntityID = 7 AND DocumentTypeID = 5 AND DocumentID = 8001";
    auto rs = c.openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentCFDID = 0", db::CursorKind::Keyset,
                              db::LockKind::Optimistic);
    const auto refusal = [&](const char* field, const Variant& value) {
        try {
            rs->addNew({{"BusinessEntityID", 7}, {field, value}});
        } catch (const automation::AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(refusal("NoSuchField", 1), db::errors::ItemNotFound);
    EXPECT_EQ(refusal("DocumentCFDID", 99), db::errors::NotUpdatable);
    EXPECT_EQ(c.scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 0);

    c.beginTrans();
    rs->addNew({{"BusinessEntityID", 7}, {"DocumentTypeID", 5.0}, {"DocumentID", 8001}, {"CFDFilePDF", Variant::null()}});
    EXPECT_EQ(c.scalar(stored).toLong(), 1);
    EXPECT_EQ(rs->value("DocumentTypeID"), Variant(std::int16_t{5}));
    EXPECT_EQ(rs->value("DocumentID"), Variant(std::int32_t{8001}));
    const Variant key = rs->value("DocumentCFDID");
    c.rollbackTrans();
    EXPECT_EQ(c.scalar(stored).toLong(), 0);

    rs->setValue("TotalLetter", "(CIEN PESOS 00/100 M.N.)");
    rs->update();
    EXPECT_EQ(c.scalar(std::string(stored) + " AND DocumentCFDID = ?", {key}).toLong(), 1);
    EXPECT_EQ(rs->value("BusinessEntityID"), Variant(std::int32_t{7}));
}

}  // namespace db_test
