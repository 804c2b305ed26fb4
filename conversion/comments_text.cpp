#include "conversion/comments_text.h"

namespace conversion {

void CommentsText::add(const automation::Variant& documentNumber) {
    if (!first_) text_ += ", ";
    text_ += documentNumber.textOr();
    first_ = false;
}

}  // namespace conversion
