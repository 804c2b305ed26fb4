#pragma once
// Paths written the Windows way, as settings, templates and the host's tables hold them,
// turned into local paths.

#include <string>
#include <string_view>

namespace fs {

// "\" becomes "/". A drive ("C:") is replaced by the folder named in ADDIN_DRIVE_<letter>
// (ADDIN_DRIVE_C) when that variable is set, else dropped, so "C:\Docs\a.xml" becomes
// "/Docs/a.xml". A network path "\\srv\share\a.xml" becomes "//srv/share/a.xml". A path that
// is already local comes back unchanged. The result stays text because callers use such
// settings as prefixes ("...\CFD\" + file name); a trailing separator is kept.
std::string localPath(std::string_view windowsPath);

// A folder, as a setting or the component names it, made ready to put a file name after it:
// translated as above and ending with exactly one "/", whether or not it was written with a
// final separator ("C:\Docs", "C:\Docs\" and "/Docs/" all give "/Docs/"). "" stays "".
std::string folderPrefix(std::string_view folder);

}  // namespace fs
