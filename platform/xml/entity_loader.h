#pragma once
// Inside the xml service only. The parser never reaches the network: an external resource
// named by an http, https or ftp address is looked up by its file name in the folder that the
// code loading a stylesheet names (stylesheets published on the web are shipped beside the
// one that includes them), and is refused otherwise.

#include <filesystem>

namespace xml::detail {

void installEntityLoader();

// While it lives, remote includes on this thread are looked up in `folder`.
class LocalIncludeFolder {
public:
    explicit LocalIncludeFolder(std::filesystem::path folder);
    ~LocalIncludeFolder();
    LocalIncludeFolder(const LocalIncludeFolder&) = delete;
    LocalIncludeFolder& operator=(const LocalIncludeFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// While it lives, no external resource at all is loaded on this thread: documents are read
// without their external DTD or entities.
class NoExternalResources {
public:
    NoExternalResources();
    ~NoExternalResources();
    NoExternalResources(const NoExternalResources&) = delete;
    NoExternalResources& operator=(const NoExternalResources&) = delete;

private:
    bool previous_;
};

}  // namespace xml::detail
