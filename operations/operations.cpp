#include "operations/operations.h"

#include "core/cls_main.h"
#include "core/operations.h"
#include "core/thread_state.h"
#include "operations/account_statement.h"
#include "operations/ewallet.h"
#include "operations/invoice_payment.h"
#include "operations/official_rate.h"
#include "operations/order_sync.h"
#include "operations/price_change.h"
#include "operations/products.h"
#include "operations/purchase_orders.h"
#include "operations/rates.h"
#include "operations/supplier_reorder.h"
#include "operations/week_balance.h"

namespace operations {

namespace {

using automation::Args;
using automation::Variant;

void provide(const char* member, void (*operation)(core::ClsMain&)) {
    core::provideOperation(member, [operation](core::ClsMain& self, Args&) {
        operation(self);
        return Variant();
    });
}

}  // namespace

void provideOperations() {
    provide("InvoicePayment", &invoicePayment);
    provide("eWalletAddRemove", &eWalletAddRemove);
    provide("ProductPriceChange", &productPriceChange);
    provide("SupplierReorder", &supplierReorder);
    provide("OpenSupplierReorder", &openSupplierReorder);
    provide("SincronizarOrdenDeCompra", &sincronizarOrdenDeCompra);
    core::provideOperation("GetRateDiarioOficial", [](core::ClsMain&, Args& args) {
        return Variant(getRateDiarioOficial(args.text(0)));
    });
    core::provideOperation("GenerateBankOperationWeekBalance", [](core::ClsMain&, Args&) {
        generateBankOperationWeekBalance();
        return Variant();
    });
    core::provideOperation("GenerateAccountStatement", [](core::ClsMain&, Args&) {
        generateAccountStatement();
        return Variant();
    });
    core::provideOperation("GetInterests", [](core::ClsMain&, Args& args) {
        return Variant(getInterests(core::hostConnection(), args.longValue(0)));
    });
    core::provideOperation("GetRate", [](core::ClsMain&, Args& args) {
        return Variant(getRate(core::hostConnection(), args.text(0), args.text(1)));
    });
}

automation::ObjectRef createClsProducts() { return std::make_shared<ClsProducts>(); }
automation::ObjectRef createClsDocuments() { return std::make_shared<ClsDocuments>(); }
automation::ObjectRef createClsDocumentItems() { return std::make_shared<ClsDocumentItems>(); }

}  // namespace operations
