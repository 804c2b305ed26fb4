#pragma once
// The component's own folder: where the original found the files "beside the component"
// (password file, templates, stylesheets, the outside print program, the CFD subfolder).
//
// The folder is the one of the shared library that holds the component's code. An
// installation under a read-only prefix names a writable data folder instead:
//   <COMPONENT>_DATA_DIR  for one component (BRANTLY_DATA_DIR for "Brantly"), else
//   ADDIN_DATA_DIR        for every component.
// A named folder is used as given (made absolute); it is not created.

#include <filesystem>
#include <string_view>

namespace fs {

// The folder of the shared library (or program) whose code or data holds `address`.
// Raises an automation error when no loaded object holds it.
std::filesystem::path libraryFolder(const void* address);

// The data folder of a component. With an address inside the component's library the folder
// is found through that library and remembered under the name; without one the remembered
// folder is used, else the folder of the platform libraries, which are installed beside the
// components. The environment variables above win in every case.
std::filesystem::path componentFolder(const char* componentName, const void* addressInsideLibrary = nullptr);

// A file or subfolder beside the component. `relativePath` may be written the Windows way
// ("Templates\\Factura.htm"); it is translated first (see windows_path.h).
std::filesystem::path besideComponent(const char* componentName, std::string_view relativePath,
                                      const void* addressInsideLibrary = nullptr);

// The name of the variable that overrides one component's folder ("BRANTLY_DATA_DIR").
std::string dataFolderVariable(std::string_view componentName);

}  // namespace fs
