#pragma once
// A caption as a person reads it. "&Aceptar" marks A as the access key ("&&" is one ampersand);
// blanks that pad a caption so that it sits beside an icon are not part of the words.

#include <string>
#include <string_view>

namespace ui {

// Without its padding; the access-key mark kept, for a presenter that underlines the key.
std::string trimmedCaption(std::string_view caption);
// Without its padding and without the access-key mark: "&Aceptar" reads "Aceptar".
std::string plainCaption(std::string_view caption);

}  // namespace ui
