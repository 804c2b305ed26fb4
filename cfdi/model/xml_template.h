#pragma once
// The XML template engine: a template file already has the shape of the wanted XML; texts and
// attribute values written as field references ("[RFCEmisor]") take the source's `Value` of
// that field (a fractional number as a plain decimal of at most six decimals, the most an
// amount may carry in a CFDI); an attribute whose field is empty is left out unless it is
// written "[!Field]", the form of an attribute the schema requires. Elements whose first
// attribute is a control attribute are kept or dropped (FIELD), repeated once per line,
// discount or bank account (DETAIL) or formatted (FORMAT).
// The engine knows no field name: everything CFDI-specific lives in the templates and the
// model. Nothing is trapped: a failure ends the fill and reaches the caller.
//
// Control elements (the first attribute's local name, letter case ignored):
//   FIELD="[name]" <condition>="value" [Format="mask"]  kept when the field's text equals the
//       value (letter case ignored), or for the value ">0" when the field is greater than
//       zero; a condition attribute named exactly "ValueNot" negates the test. A kept element
//       loses its control attributes and is filled (its text formatted when it has a mask).
//   DETAIL="Items" | "Discounts" | "BankAccounts"  replaced by one filled copy per entry of the
//       document's collection, appended at the end of the parent; other values leave the
//       element untouched.
//   FORMAT="mask"  the element's text names a field; it becomes that value formatted.

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"
#include "platform/xml/node.h"

namespace cfdi::model {

// Fills the nodes in place from the source (an object answering `Value`; a document also
// answers DocumentItems, DocumentDiscounts and BankAccounts). The nodes are the children of
// one parent, visited from the last to the first.
void fillXmlTemplate(const std::vector<xml::Node>& nodes, automation::Object& source);

// Every "[" and "]" removed.
std::string stripBrackets(std::string_view text);

// "UCASE" and "LCASE" (letter case ignored) give the value's text in upper or lower case; any
// other mask formats the value as a number or a date. Empty and Null give "".
automation::Variant applyFieldFormat(const automation::Variant& value, std::string_view mask);

}  // namespace cfdi::model
