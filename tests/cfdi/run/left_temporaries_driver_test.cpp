// A stamping run ended while it wrote into the documents folder (killed, or the machine stopped)
// leaves the hidden temporaries of its writes there (platform/fs/temporaries.h). The next run
// removes them as it begins; a temporary of a process still running is left alone.

#include <unistd.h>

#include <set>

#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/support/ended_process.h"

namespace stampingdriver {
namespace {

class LeftTemporaries : public StampingDriver {
protected:
    // A temporary, as a write left it some minutes ago.
    stdfs::path temporary(const std::string& name) const {
        const stdfs::path path = documents_ / name;
        std::ofstream(path) << "<cfdi:Comprobante";
        stdfs::last_write_time(path, stdfs::file_time_type::clock::now() - std::chrono::minutes(5));
        return path;
    }

    std::set<std::string> hidden() const {
        std::set<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(documents_))
            if (entry.path().filename().string().front() == '.') names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(LeftTemporaries, TheNextRunRemovesThoseOfEndedProcesses) {
    createDatabase("ZVK9", olderLayoutBase(FullServiceAccount) + invoice(1, "NULL"));
    const std::string ended = std::to_string(test_support::endedProcess());
    temporary(".AAA010101AAA_FACTURA_CFDi-A1_.XML." + ended + "-1.tmp");
    temporary(".SolicitudTimbre_" + std::string(FullServiceAccount) + "_5_1.txt." + ended + "-2.tmp");
    // This test's own process stands for another desk still writing.
    const std::string live = ".AAA010101AAA_FACTURA_CFDi-A2_.XML." + std::to_string(::getpid()) + "-1.tmp";
    temporary(live);

    const auto run = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
    EXPECT_EQ(hidden(), std::set<std::string>{live});
}

}  // namespace
}  // namespace stampingdriver
