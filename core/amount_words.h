#pragma once
// The total of a fiscal document written out in Spanish words, as "(MIL DOSCIENTOS ... PESOS
// 56/100 M.N.)", with three fragments taken from the host's translation table.

#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace core {

// The text of engRefMultiLingual for an id in a language column ("Language" + number). An id
// beginning with ":" gives a line break and eleven blanks before the text; one beginning with
// "?" is read without the prefix. "" when the id is not a number or nothing is found (a failed
// read shows the lookup's message).
std::string getMultiLingualText(db::Connection* conn, std::string_view id, const automation::Variant& language = {});

// The amount's absolute value in words. The currency mark is "M.N." when the symbol equals
// the setting "Currency" exactly, else the symbol, and then the currency's name from
// engRefCurrencies stands for "PESOS", whole amounts included ("(MIL Dolares 00/100 USD)"). A
// blank symbol is the base currency. A language of 0 or Empty takes "DefaultLanguage".
std::string amountInWords(db::Connection* conn, double amount, std::string_view currencySymbol,
                          const automation::Variant& language = {});

// The currency a document's amount is worded in: the document's own (its Currency column), or
// the base currency (setting "Currency") when the document names none.
std::string documentCurrency(db::Connection* conn, const automation::Variant& currency);

}  // namespace core
