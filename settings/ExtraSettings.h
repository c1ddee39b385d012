#pragma once
// The settings of the console's newer windows and subsystems (contacts, map, detector), kept in a
// small text file of their own beside the settings record, VedAruExtras.cfg, so that the record
// keeps its fixed 665-byte layout that existing installations rely on.
//
// The file is UTF-8 text, one "key=value" a line. Keys are 1 to 64 characters of letters, digits,
// '.', '_' and '-', by convention "<subsystem>.<name>" ("contacts.window.left"); values are up to
// 1024 characters of UTF-8 with no control characters. Whatever else a file holds (a damaged
// line, a bad key or value, bytes past 64 KiB, entries past 512) is passed over when it is read,
// so a damaged file costs only its damaged entries. The typed getters take a fallback and limits:
// a missing, malformed or out-of-range value gives the fallback. A save writes a temporary file,
// makes it durable and renames it over the old one.

#include "settings/SettingsPlace.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class CExtraSettings {
public:
    static constexpr const char* kFileName = "VedAruExtras.cfg";
    static constexpr std::size_t kMaxFileBytes = 65536;
    static constexpr std::size_t kMaxKey = 64;
    static constexpr std::size_t kMaxValue = 1024;
    static constexpr std::size_t kMaxEntries = 512;

    // The same place as the settings record's (CConfigFile::Place()).
    explicit CExtraSettings(SettingsPlace place);
    // folder: ending with its separator; empty keeps nothing on disk.
    explicit CExtraSettings(std::string folder);

    std::string FilePath() const;

    // Reads the file (the place's seed file while its folder has none). A missing file leaves no
    // entries; true when a file was read.
    bool Load();
    // True when the file was replaced with the entries.
    bool Save();

    static bool IsValidKey(std::string_view key);
    static bool IsValidValue(std::string_view value);

    std::optional<std::string> Text(std::string_view key) const;
    std::string Text(std::string_view key, std::string_view fallback) const;
    long long Integer(std::string_view key, long long fallback, long long min, long long max) const;
    double Number(std::string_view key, double fallback, double min, double max) const;
    bool Flag(std::string_view key, bool fallback) const;

    // False (nothing changed) for a key or value the file could not keep.
    bool SetText(std::string_view key, std::string_view value);
    bool SetInteger(std::string_view key, long long value);
    bool SetNumber(std::string_view key, double value);
    bool SetFlag(std::string_view key, bool value);
    void Remove(std::string_view key);
    std::size_t Count() const { return entries_.size(); }

    // A window's place: "<window>.left", ".top", ".width", ".height" and ".open".
    struct WindowPlace {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        bool open = false;
    };
    // Nothing when the place is missing or any of its numbers is unusable (coordinates within
    // +/-32767, sizes 1 to 32767).
    std::optional<WindowPlace> Place(std::string_view window) const;
    void SetPlace(std::string_view window, const WindowPlace& place);

private:
    SettingsPlace place_;
    std::map<std::string, std::string, std::less<>> entries_;
};
