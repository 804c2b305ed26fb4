// The job list of a printer over the in-memory spooler: records in queue order under their
// hexadecimal keys, running maxima across refreshes, control commands and queue moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/automation/error.h"
#include "platform/print/fake_spooler.h"
#include "printing/printers/printer_jobs.h"

using namespace printers;
using automation::Variant;

namespace {

print::JobRecord job(std::int32_t id, std::int32_t size = 0, std::int32_t pages = 0) {
    print::JobRecord record;
    record.id = id;
    record.document = "doc " + std::to_string(id);
    record.size = size;
    record.totalPages = pages;
    return record;
}

class PrinterJobsTest : public testing::Test {
protected:
    void SetUp() override {
        print::PrinterRecord laser;
        laser.printerName = "Laser";
        spooler_->addPrinter(laser);
        print::install(spooler_);
    }
    void TearDown() override { print::install(nullptr); }

    std::vector<std::int32_t> ids(const CPrinterJobs& jobs) {
        std::vector<std::int32_t> out;
        for (const auto& j : jobs) out.push_back(j->JobId());
        return out;
    }

    std::shared_ptr<print::FakeSpooler> spooler_ = std::make_shared<print::FakeSpooler>();
};

}  // namespace

TEST_F(PrinterJobsTest, RecordsInQueueOrderByPlaceOrByKey) {
    for (int id : {26, 3, 255}) spooler_->addJob("Laser", job(id));
    CPrinterJobs jobs;
    jobs.setDeviceName("laser");
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{26, 3, 255}));
    EXPECT_EQ(jobs.Count(), 3);
    EXPECT_EQ(jobs.Item(Variant("1A"))->JobId(), 26);
    EXPECT_EQ(jobs.Item(Variant("ff"))->JobId(), 255);
    EXPECT_EQ(jobs.Item(Variant(std::int32_t{1}))->JobId(), 26);
    EXPECT_EQ(jobs.Item(Variant(std::int16_t{3}))->Position(), 3);
    EXPECT_EQ(jobs.Item(Variant(std::int32_t{2}))->Document(), "doc 3");

    EXPECT_THROW(jobs.Item(Variant("1B")), automation::AutomationError);
    EXPECT_THROW(jobs.Item(Variant(std::int32_t{4})), automation::AutomationError);
    EXPECT_THROW(jobs.Item(Variant(std::int32_t{0})), automation::AutomationError);
}

TEST_F(PrinterJobsTest, AJobKeepsItsLargestSizeAndPageCountAcrossRefreshes) {
    spooler_->addJob("Laser", job(5, 4096, 3));
    CPrinterJobs jobs;
    jobs.setDeviceName("Laser");
    auto first = jobs.Item(Variant("5"));

    spooler_->removeJob("Laser", 5);
    spooler_->addJob("Laser", job(5, 1024, 7));
    jobs.Refresh();
    auto second = jobs.Item(Variant("5"));
    EXPECT_NE(first, second);  // every refresh makes new records
    EXPECT_EQ(second->Size(), 1024);
    EXPECT_EQ(second->SizeMax(), 4096);
    EXPECT_EQ(second->TotalPages(), 7);
    EXPECT_EQ(second->TotalPagesMax(), 7);
    EXPECT_EQ(first->Size(), 4096);  // a kept record does not change
    EXPECT_EQ(first->TotalPagesMax(), 3);
}

TEST_F(PrinterJobsTest, AJobThatLeftTheQueueIsGoneAfterTheNextRead) {
    for (int id : {1, 2}) spooler_->addJob("Laser", job(id));
    CPrinterJobs jobs;
    jobs.setDeviceName("Laser");
    spooler_->removeJob("Laser", 1);
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{1, 2}));  // a snapshot until read again
    EXPECT_EQ(jobs.Count(), 1);                              // the count differs: read again
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{2}));

    spooler_->removeJob("Laser", 2);
    jobs.Refresh();
    EXPECT_TRUE(jobs.NewEnum().empty());
    EXPECT_EQ(jobs.GetPrinterError(), 0);
}

TEST_F(PrinterJobsTest, APrinterThatCannotBeReadHasNoJobs) {
    CPrinterJobs unknown;
    unknown.setDeviceName("Nowhere");
    EXPECT_EQ(unknown.Count(), 0);
    EXPECT_TRUE(unknown.NewEnum().empty());
    EXPECT_EQ(unknown.GetPrinterError(), print::spooler_error::InvalidPrinterName);

    spooler_->addJob("Laser", job(1));
    CPrinterJobs laser;
    laser.setDeviceName("Laser");
    spooler_->failWith(print::spooler_error::ServerUnavailable);
    laser.Refresh();
    EXPECT_TRUE(laser.NewEnum().empty());
    EXPECT_EQ(laser.GetPrinterError(), print::spooler_error::ServerUnavailable);
    EXPECT_EQ(laser.Count(), 0);
    EXPECT_FALSE(laser.ControlPause(1));
    EXPECT_FALSE(laser.PositionMoveDown(1));
}

TEST_F(PrinterJobsTest, ControlCommandsReadTheListAgain) {
    for (int id : {1, 2}) spooler_->addJob("Laser", job(id));
    CPrinterJobs jobs;
    jobs.setDeviceName("Laser");
    EXPECT_TRUE(jobs.ControlPause(2));
    EXPECT_TRUE(jobs.Item(Variant("2"))->IsPaused());
    EXPECT_EQ(jobs.Item(Variant("2"))->StatusText(), "Paused");
    EXPECT_TRUE(jobs.ControlResume(2));
    EXPECT_FALSE(jobs.Item(Variant("2"))->IsPaused());
    EXPECT_TRUE(jobs.ControlRestart(2));
    EXPECT_EQ(jobs.Item(Variant("2"))->StatusText(), "Restarting...");
    EXPECT_TRUE(jobs.ControlCancel(1));
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(jobs.ControlCancel(99));

    CPrinterJobs unknown;
    unknown.setDeviceName("Nowhere");
    EXPECT_FALSE(unknown.ControlCancel(2));
}

TEST_F(PrinterJobsTest, MovesInTheQueueShowAfterTheNextRead) {
    for (int id : {1, 2, 3}) spooler_->addJob("Laser", job(id));
    CPrinterJobs jobs;
    jobs.setDeviceName("Laser");
    EXPECT_FALSE(jobs.PositionMoveUp(1));  // place 0: the spooler refuses it
    EXPECT_TRUE(jobs.PositionMoveDown(1));
    EXPECT_EQ(jobs.Item(Variant("1"))->Position(), 1);  // held records keep their places
    jobs.Refresh();
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_TRUE(jobs.PositionMoveUp(3));
    jobs.Refresh();
    EXPECT_EQ(ids(jobs), (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_FALSE(jobs.PositionMoveUp(42));

    spooler_->setCanAdminister(false);
    EXPECT_FALSE(jobs.PositionMoveDown(2));
}

TEST(PrinterJobStatusText, BitsReplaceOrAppend) {
    namespace js = print::job_status;
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, ""},
        {js::Paused | js::Error, "Error"},
        {js::Spooling | js::Printing, "Spooling... - Printing..."},
        {js::UserIntervention | js::Paused, "User Intervention Required"},
        {js::UserIntervention | js::Offline | js::Error, "User Intervention Required - Offline"},
        {js::Offline | js::PaperOut | js::Deleting, "Offline - Paper Out - Deleting..."},
        {js::Printed | js::Deleted | js::BlockedDevq, "Printed - Deleted - Cannot Print"},
    };
    for (auto [status, text] : cases) EXPECT_EQ(jobStatusText(status), text) << status;

    auto record = job(1);
    record.status = js::Printing;
    record.statusText = "Printing page 2";
    EXPECT_EQ(CPrinterJobInfo(record).StatusText(), "Printing page 2");  // the spooler's own text wins
}

TEST(PrinterJobSubmitted, UtcTurnedIntoLocalTime) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "CST6", 1);  // six hours behind UTC, no daylight saving
    ::tzset();

    auto record = job(1);
    // 2026-12-01 12:34:56 UTC
    record.submitted = std::chrono::sys_days(std::chrono::year(2026) / 12 / 1) + std::chrono::hours(12) +
                       std::chrono::minutes(34) + std::chrono::seconds(56);
    const auto local = runtime::toCivil(CPrinterJobInfo(record).Submitted());
    EXPECT_EQ((std::vector<int>{local.year, local.month, local.day, local.hour, local.minute, local.second}),
              (std::vector<int>{2026, 12, 1, 6, 34, 56}));
    const auto utc = runtime::toCivil(CPrinterJobInfo::SystemTimeToDate(record.submitted, false));
    EXPECT_EQ(utc.hour, 12);

    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

namespace {

// A spooler whose job count runs ahead of its job list, as a queue does while a job arrives.
class CountAheadSpooler : public print::FakeSpooler {
public:
    std::optional<print::PrinterRecord> findPrinter(std::string_view name) override {
        auto record = FakeSpooler::findPrinter(name);
        if (record) record->jobs += 2;
        return record;
    }
};

}  // namespace

TEST(PrinterJobsCountTest, CountIsTheNumberOfItemsHeldNotTheSpoolersCount) {
    auto spooler = std::make_shared<CountAheadSpooler>();
    print::PrinterRecord laser;
    laser.printerName = "Laser";
    spooler->addPrinter(laser);
    spooler->addJob("Laser", job(7));
    print::install(spooler);
    CPrinterJobs jobs;
    jobs.setDeviceName("Laser");
    EXPECT_EQ(jobs.Count(), 1);
    std::int32_t enumerated = 0;
    for (const auto& j : jobs) enumerated += j ? 1 : 0;
    EXPECT_EQ(jobs.Count(), enumerated);
    print::install(nullptr);
}
