// The account service as the host's Timbrar reaches it (stamping_driver_fixture.h): its answers
// carry the account's credentials, so it is reached over verified HTTPS only.

#include <cstdlib>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

// Both of the service's addresses written http:// (a plain stand-in listens there): nothing is
// sent to either, no PAC is asked for anything, and the clerk is told in Spanish what to correct.
TEST_F(StampingDriver, AnAccountServiceWrittenHttpIsRefusedBeforeAnyRequest) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL", "UPDATE tvInvoices SET DocumentCFDID=5001;"));
    standins::AccountService plain(std::map<std::string, std::string>{{SfAccount, "PAC=2|User=demo|RFC=AAA010101AAA|"}});
    plain.start();
    ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS", plain.address().c_str(), 1);
    ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS", plain.address().c_str(), 1);
    const auto run = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS");
    ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(plain.requests().empty()) << run.out;
    EXPECT_TRUE(sf_->requests().empty()) << run.out;
    EXPECT_NE(run.out.find("El servidor de CFDI solo se consulta por HTTPS, porque sus respuestas llevan las "
                           "credenciales de la cuenta; la dirección '" + plain.address()),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Corrija las direcciones AccountServiceAddress y AccountServiceFallbackAddress"),
              std::string::npos)
        << run.out;
    EXPECT_NE(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").textOr(""), "3");
}

}  // namespace
}  // namespace stampingdriver
