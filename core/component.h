#pragma once
// Which component the shared helpers are built into. The helpers are linked into both Orrick
// and Sellaro; each library keeps its own copy, so the name is per component: it titles the
// message boxes that have no title of their own and finds the files beside the component.

#include <string>

namespace core {

// "Orrick" unless the component set another name when it loaded.
const std::string& componentName();
void setComponentName(std::string name);

// An address inside this component's library, to find its folder with.
const void* componentAddress();

}  // namespace core
