#pragma once
// frmeWallet: the action (add or remove points), the number of points and a description for a
// movement of the selected clients' e-wallets. The operation shows it modally and reads its
// fields once it is hidden.

#include <cstdint>
#include <string>

#include "platform/ui/form.h"

namespace operations {

class EWalletForm : public ui::Form {
public:
    EWalletForm() : Form("frmeWallet") {}

    bool Cancelled = true;
    double Amount = 0;
    std::int16_t DebitCreditCoef = 1;  // 1 adds points, -1 removes them
    std::string Description;

protected:
    void createControls() override;
    void onLoad() override;
    void onActivate() override;

private:
    void confirm();
};

}  // namespace operations
