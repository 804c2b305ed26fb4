#pragma once
// The component's own version, as the CFD server is told it ("<host version>/DLL<major>.<minor>.<revision>").

namespace cfd {

inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 0;

}  // namespace cfd
