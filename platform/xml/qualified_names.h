#pragma once
// Inside the xml service only. Turns an XPath 1.0 expression into one whose name tests compare
// qualified names as the document writes them: "soap:Body" becomes *[name()='soap:Body'],
// "soap:*" becomes *[starts-with(name(),'soap:')]. Function names, axis names, node-type tests,
// operators, literals and variables stay as they are.

#include <string>
#include <string_view>

namespace xml::detail {

std::string matchQualifiedNames(std::string_view expression);

}  // namespace xml::detail
