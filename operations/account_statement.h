#pragma once
// GenerateAccountStatement: rebuilds the host's work table tvReportAccountStatementTMP from its
// saved query "Q-List Account Statement TMP": for every account an opening row "Saldo inicial",
// then its operations with the running balance, all numbered by one print position. The first
// failure ends the run with a message; the host sees no error.

namespace operations {

void generateAccountStatement();

}  // namespace operations
