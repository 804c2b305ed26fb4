#pragma once
// The purchase-order lines a run of the driver wrote into a host database seeded with
// operations_demo.sql (whose own orders are 6001 and 6002), in the order they were written.

#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace tools_test {

// Each line as "StockID Description Quantity [Price Unit] SupplierID".
inline std::vector<std::string> supplierOrderLines(const std::string& database) {
    std::vector<std::string> lines;
    auto rs = db::Connection::openFile(database)->openRecordset(
        "SELECT printf('%d %s %g %g %d', i.StockID, i.Description, i.Quantity, i.[Price Unit], o.SupplierID) "
        "FROM tvSupplierOrdersItems i JOIN tvSupplierOrders o ON o.OrderID = i.OrderID "
        "WHERE i.OrderID > 6002 ORDER BY i.OrderItemID");
    for (; !rs->eof(); rs->moveNext()) lines.push_back(rs->value(0).textOr());
    return lines;
}

}  // namespace tools_test
