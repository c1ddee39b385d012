#include "userdirs/UserDirs.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace userdirs {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSeparators(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolder(const std::string& level) {
    if (!IsFolder(level))
        ::mkdir(level.c_str(), 0700);
}

} // namespace

std::string BaseFolder(const char* xdgValue, const char* home, const char* underHome) {
    if (IsAbsolute(xdgValue)) {
        const std::string folder = WithoutTrailingSeparators(xdgValue);
        return folder.empty() ? std::string("/") : folder;
    }
    if (IsAbsolute(home))
        return WithoutTrailingSeparators(home) + "/" + underHome;
    return {};
}

std::string ConfigHome() {
    return BaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

std::string DataHome() {
    return BaseFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return false;
    // Each level from the top, so that every one that is missing is made with the same mode. A
    // level that cannot be made leaves the folder missing, which is what the result says.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        MakeFolder(folder.substr(0, slash));
    MakeFolder(folder);
    return IsFolder(folder);
}

bool CanWrite(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool TakesUserFiles(const std::string& folder) {
    const std::string withSeparator = WithoutTrailingSeparators(folder) + "/";
    if (withSeparator == "/")
        return false;
    for (const char* system : {"/usr/", "/bin/", "/sbin/", "/etc/"})
        if (withSeparator.starts_with(system))
            return false;
    return CanWrite(folder);
}

} // namespace userdirs
