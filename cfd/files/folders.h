#pragma once
// Where a stamped document's files and printouts go, and the few file operations the CFD file
// operations share. Folders are prefixes ending in a separator, as the callers paste a file
// name after them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfd::files {

// The component's own folder followed by a separator: templates and printouts live there.
std::string componentFolder();

// The subfolder "CFD" of the component's folder, whatever the settings say.
std::string cfdSubfolder();

// A printout that is not the document's file: "<template>_<type>-<id>.htm" in the component's
// folder, written again by every print of the document.
std::string passingPrintoutPath(const std::string& templateName, std::int16_t documentType, std::int32_t documentId);

// The setting "CFDDocumentsPath" as a folder prefix (ending with "/") when not empty, else the
// CFD subfolder.
std::string cfdDocumentsFolder(db::Connection* conn);

// Creates the folder (one level) when it does not exist; raises what kept it from being made
// (fs::createFolder).
void ensureFolder(const std::string& folder);

// Whether a search for that exact path finds a file.
bool fileExists(const std::string& path);

// Writes the bytes as the whole file, replacing an earlier file of that name.
void writeWholeFile(const std::string& path, const automation::Bytes& bytes);

// Opens a file of a folder with the program the desktop associates with it.
void openFile(const std::string& folder, const std::string& name);

}  // namespace cfd::files
