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

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte, narrowed where a lead allows less
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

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
    if (!IsUtf8(remote)) {
        return Refuse(why, "folder name is not UTF-8 text");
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

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, at);
        if (n == 0) {
            return false;
        }
        at += n;
    }
    return true;
}

std::string ReadableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (n == 0 || lead < 0x20 || lead == 0x7F) {
            out += '?';
            ++at;
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

} // namespace vesksim
