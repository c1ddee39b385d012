#include "settings/ExtraSettings.h"

#include "settings/AtomicFile.h"
#include "userdirs/UserDirs.h"

#include <QStringDecoder>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// At most kMaxFileBytes of the file, or nothing when it cannot be opened.
std::optional<std::string> ReadHead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text(CExtraSettings::kMaxFileBytes, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return text;
}

} // namespace

CExtraSettings::CExtraSettings(SettingsPlace place) : place_(std::move(place)) {}

CExtraSettings::CExtraSettings(std::string folder) : place_{std::move(folder), {}} {}

std::string CExtraSettings::FilePath() const {
    return place_.folder.empty() ? std::string() : place_.folder + kFileName;
}

bool CExtraSettings::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKey)
        return false;
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool CExtraSettings::IsValidValue(std::string_view value) {
    if (value.size() > kMaxValue)
        return false;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded =
        utf8.decode(QByteArrayView(value.data(), qsizetype(value.size())));
    return !utf8.hasError();
}

bool CExtraSettings::Load() {
    entries_.clear();
    std::optional<std::string> text;
    if (!place_.folder.empty())
        text = ReadHead(FilePath());
    if (!text && !place_.seedFolder.empty())
        text = ReadHead(place_.seedFolder + kFileName);
    if (!text)
        return false;
    std::string_view rest(*text);
    // A file cut at kMaxFileBytes ends in a partial line, which is not an entry.
    const bool cut = text->size() == kMaxFileBytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos && cut)
            break;
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (!IsValidKey(key) || !IsValidValue(value))
            continue;
        if (entries_.size() >= kMaxEntries && !entries_.contains(key))
            continue;
        entries_.insert_or_assign(std::string(key), std::string(value));
    }
    return true;
}

bool CExtraSettings::Save() {
    const std::string path = FilePath();
    if (path.empty())
        return false;
    userdirs::MakeFolders(place_.folder);
    std::string text;
    for (const auto& [key, value] : entries_)
        text += key + '=' + value + '\n';
    return WriteFileAtomically(path, text);
}

std::optional<std::string> CExtraSettings::Text(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    return it->second;
}

std::string CExtraSettings::Text(std::string_view key, std::string_view fallback) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::string(fallback) : it->second;
}

long long CExtraSettings::Integer(std::string_view key, long long fallback, long long min,
                                  long long max) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return fallback;
    const std::string& s = it->second;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < min || value > max)
        return fallback;
    return value;
}

double CExtraSettings::Number(std::string_view key, double fallback, double min, double max) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return fallback;
    const std::string& s = it->second;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value) || value < min ||
        value > max)
        return fallback;
    return value;
}

bool CExtraSettings::Flag(std::string_view key, bool fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return fallback;
    if (it->second == "1")
        return true;
    if (it->second == "0")
        return false;
    return fallback;
}

bool CExtraSettings::SetText(std::string_view key, std::string_view value) {
    if (!IsValidKey(key) || !IsValidValue(value))
        return false;
    if (entries_.size() >= kMaxEntries && !entries_.contains(key))
        return false;
    entries_.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool CExtraSettings::SetInteger(std::string_view key, long long value) {
    return SetText(key, std::to_string(value));
}

bool CExtraSettings::SetNumber(std::string_view key, double value) {
    if (!std::isfinite(value))
        return false;
    char buffer[64];
    // Shortest text that reads back as the same double.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return false;
    return SetText(key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool CExtraSettings::SetFlag(std::string_view key, bool value) {
    return SetText(key, value ? "1" : "0");
}

void CExtraSettings::Remove(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end())
        entries_.erase(it);
}

std::optional<CExtraSettings::WindowPlace> CExtraSettings::Place(std::string_view window) const {
    const std::string base(window);
    constexpr long long kBad = -100000;
    const long long left = Integer(base + ".left", kBad, -32767, 32767);
    const long long top = Integer(base + ".top", kBad, -32767, 32767);
    const long long width = Integer(base + ".width", kBad, 1, 32767);
    const long long height = Integer(base + ".height", kBad, 1, 32767);
    if (left == kBad || top == kBad || width == kBad || height == kBad)
        return std::nullopt;
    return WindowPlace{int(left), int(top), int(width), int(height), Flag(base + ".open", false)};
}

void CExtraSettings::SetPlace(std::string_view window, const WindowPlace& place) {
    const std::string base(window);
    SetInteger(base + ".left", place.left);
    SetInteger(base + ".top", place.top);
    SetInteger(base + ".width", place.width);
    SetInteger(base + ".height", place.height);
    SetFlag(base + ".open", place.open);
}
