#pragma once
// GenerateBankOperationWeekBalance: rebuilds the host's work table of weekly balances
// (tvBankOperationWeekBalanceTMP) from its saved query of bank operations: each operation split
// into credit and debit, with the account's running balance and its week's opening, running and
// closing balances. The first failure ends the run with a message; the host sees no error.

namespace operations {

void generateBankOperationWeekBalance();

}  // namespace operations
