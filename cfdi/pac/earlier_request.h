#pragma once
// An earlier stamp request of a document whose answer never came (its record holds the text
// sent and no answer): whether it may go again as it was, and what the user is told when the
// PAC's word does not settle it. Such a record is kept until the PAC says it holds a stamp for
// the text (stored) or clearly that it holds nothing; meanwhile nothing is sealed anew.

#include <cstdint>
#include <optional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/stamp_journal.h"

namespace cfdi::pac {

// Whether two texts of a stamp request are the same sale: the same parties and figures, compared
// field by field (the issuer's and the receiver's RFC and name, currency and rate, the subtotal
// before the discounts with the one before them, or after with after, the discount, every tax by
// kind and rate, local taxes included, the total, and each line's quantity, unit, description,
// unit price and amount), in a CFDI and in the full service's native invoice alike, each figure
// with the same figure of the other text (a tax at the precision of the coarser of the two). What a new building of an unchanged sale gives anew
// (the date of issue, the seal and certificate, numbers and the rest) does not count. A text
// that cannot be read, or holds no such field, is no proof of the same sale.
bool sameSale(const std::string& recorded, const std::string& current);

// What the thread's account differs in from the account, RFC and mode the request went under
// (the PAC is the record's already): nothing when they are the same.
std::optional<std::string> otherAccount(const StampRecord& record);

// Why the earlier request is not settled, told with the PAC's or the lookup's words (`detail`).
enum class Unsettled {
    OtherAccount,          // the thread's account is not the one the request went under
    LookupFailed,          // the PAC could not say what it issued
    SaleEdited,            // the sale is not the one sent, and the PAC cannot say it holds nothing
    PastAcceptancePeriod,  // the PAC no longer takes the text, so its answer would tell nothing
    ResendRefused,         // the text sent again was refused: that says nothing of the first time
    StampNotGiven,         // the PAC says it stamped the text but does not give the stamp
};

// Sends nothing and seals nothing: the document is marked failed with the text that says what
// happened, to which document, and what to do, shown under "Timbre pendiente" (whatever ShowMsg
// says); the record stays. NotDone.
std::int16_t keepUnsettled(model::Document& document, const StampRecord& record, Unsettled why,
                           const std::string& detail = {});

// The PAC had issued the earlier request of a sale edited since, and that stamp was stored: the
// user is told that its CFDI carries the sale as it was then.
void tellEarlierSaleStored(const model::Document& document, const StampRecord& record);

}  // namespace cfdi::pac
