#include "sim/SafePath.h"

#include <algorithm>

namespace vesksim {

namespace {

bool Refuse(std::string* why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason);
    }
    return false;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool MapRemoteFolder(std::string_view remote, std::vector<std::string>& components, std::string* why) {
    components.clear();
    if (remote.size() > kMaxRemoteFolder) {
        return Refuse(why, "folder name longer than 259 characters");
    }
    for (const char c : remote) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return Refuse(why, "control character in folder name");
        }
    }
    std::string_view rest = remote;
    // "C:\..." and the drive-relative "C:..." both lose the drive.
    if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= rest.size()) {
        std::size_t end = rest.find_first_of("\\/", begin);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        const std::string_view part = rest.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            return Refuse(why, "\"..\" in folder name");
        }
        if (part.find_first_of("<>:\"|?*") != std::string_view::npos) {
            return Refuse(why, "character not allowed in a folder name");
        }
        if (std::all_of(part.begin(), part.end(), [](char c) { return c == '.'; })) {
            return Refuse(why, "folder name made of dots");
        }
        if (part.back() == ' ' || part.back() == '.') {
            return Refuse(why, "folder name ending in a blank or a dot");
        }
        if (part.size() > kMaxComponent) {
            return Refuse(why, "folder name component too long");
        }
        if (parts.size() == kMaxFolderDepth) {
            return Refuse(why, "folder nested too deep");
        }
        parts.emplace_back(part);
    }
    components = std::move(parts);
    return true;
}

std::string JoinFolder(const std::vector<std::string>& components) {
    std::string path;
    for (const auto& c : components) {
        if (!path.empty()) {
            path += '/';
        }
        path += c;
    }
    return path;
}

} // namespace vesksim
