#pragma once
// The Comments of a converted invoice: a label followed by the numbers of the source documents
// in the order they were taken, joined by ", " ("Pedidos No.1001, 1002").

#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace conversion {

class CommentsText {
public:
    explicit CommentsText(std::string label) : text_(std::move(label)) {}

    // A number that is Null or empty still takes its place (and its separator), as the source
    // document did stand in the invoice.
    void add(const automation::Variant& documentNumber);
    const std::string& text() const { return text_; }

private:
    std::string text_;
    bool first_ = true;
};

}  // namespace conversion
