#include "platform/xml/entity_loader.h"

#include <libxml/parserInternals.h>

#include <string>
#include <string_view>
#include <system_error>

namespace xml::detail {

namespace {

thread_local std::filesystem::path includeFolder;
thread_local bool refuseAll = false;
xmlExternalEntityLoader previousLoader = nullptr;

bool isRemote(std::string_view url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://") || startsWith("ftp://");
}

// The last path segment of an address, without query or fragment.
std::string fileNameOf(std::string_view url) {
    size_t end = url.find_first_of("?#");
    if (end != std::string_view::npos) url = url.substr(0, end);
    size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

xmlParserInputPtr load(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (refuseAll) return nullptr;
    if (url && isRemote(url)) {
        std::string name = fileNameOf(url);
        std::error_code ec;
        if (!includeFolder.empty() && !name.empty() && std::filesystem::is_regular_file(includeFolder / name, ec))
            return xmlNewInputFromFile(context, (includeFolder / name).c_str());
        return nullptr;  // the caller reports the resource as not loadable
    }
    return previousLoader ? previousLoader(url, id, context) : nullptr;
}

}  // namespace

void installEntityLoader() {
    previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(&load);
}

LocalIncludeFolder::LocalIncludeFolder(std::filesystem::path folder) : previous_(includeFolder) {
    includeFolder = std::move(folder);
}

LocalIncludeFolder::~LocalIncludeFolder() { includeFolder = previous_; }

NoExternalResources::NoExternalResources() : previous_(refuseAll) { refuseAll = true; }

NoExternalResources::~NoExternalResources() { refuseAll = previous_; }

}  // namespace xml::detail
