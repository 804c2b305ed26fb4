#pragma once
// Hands the run's work to the folders built beside it, when the build has them: the PAC clients
// fill the run's dispatch table, and the loader and the PAC clients write into the progress
// window and reach the account service and the PDF conversion through this folder.

namespace cfdi::run {

void wireNeighbours();

}  // namespace cfdi::run
