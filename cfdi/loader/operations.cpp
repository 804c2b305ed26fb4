#include "cfdi/loader/operations.h"

#include "cfdi/loader/load.h"
#include "cfdi/model/operations.h"

namespace cfdi::loader {

void provideOperations() { model::provideLoad(&load); }

}  // namespace cfdi::loader
