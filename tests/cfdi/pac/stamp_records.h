#pragma once
// The stamp records (cfdi/pac/stamp_journal.h) earlier requests of a test left in its documents
// folder, removed: the next sample document, with the same identity, is a new sale.

#include <filesystem>

namespace pactest {

inline void forgetStampRecords(const std::filesystem::path& documentsFolder) {
    for (const auto& entry : std::filesystem::directory_iterator(documentsFolder))
        if (entry.path().filename().string().rfind("SolicitudTimbre_", 0) == 0) std::filesystem::remove_all(entry.path());
}

}  // namespace pactest
