#pragma once
// frmProductPriceChange: which price of the selected products changes, by what percentage and
// with which rounding. The operation shows it modally and reads its lists and the percentage
// once it is hidden.

#include "platform/ui/form.h"

namespace operations {

class PriceChangeForm : public ui::Form {
public:
    PriceChangeForm() : Form("frmProductPriceChange") {}

    bool Cancelled = true;

protected:
    void createControls() override;
    void onLoad() override;
    void onActivate() override;

private:
    void confirm();
};

}  // namespace operations
