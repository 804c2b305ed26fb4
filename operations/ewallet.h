#pragma once
// eWalletAddRemove: adds points to, or removes points from, the e-wallet of every client
// selected in the host's client grid: one engeWallet movement per client.

namespace core {
class ClsMain;
}

namespace operations {

void eWalletAddRemove(core::ClsMain& self);

}  // namespace operations
