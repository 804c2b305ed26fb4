#pragma once
// The host's side of a conversion: a fresh host database with the conversion data set, Orrick's
// entry class with the conversions plugged in, and a main form that records what it is asked
// to open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "tests/core/host_fixture.h"

namespace conversiontest {

using coretest::RecordingForm;

class ConversionTest : public coretest::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the module and the selection and runs the function by name, as the host does.
    void run(std::int32_t moduleId, const std::string& allIds, const std::string& functionName);
    bool refreshGrid();

    // Keys of the invoices of a table, ascending.
    std::vector<std::int32_t> invoiceIds(const std::string& table = "tvInvoices");
    std::vector<std::string> openedInvoices(const std::string& kind, const std::vector<std::int32_t>& ids) const;
    automation::Variant value(const std::string& table, std::int32_t invoiceId, const std::string& column);
    long count(const std::string& accessSql);

    std::shared_ptr<core::ClsMain> main;
    std::shared_ptr<RecordingForm> form;
};

// Module numbers of the conversion data set.
inline constexpr std::int32_t OrdersModule = 201;
inline constexpr std::int32_t ClientNotesModule = 202;
inline constexpr std::int32_t SupplierNotesModule = 203;
inline constexpr std::int32_t PaymentsModule = 204;

}  // namespace conversiontest
