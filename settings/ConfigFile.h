#pragma once
// The settings object: the one VedAruConfig record of the program and the file that stores it.
//
// A load is OpenFile(1), ReadRecord, CloseFile; a save is OpenFile(0), WriteRecord, CloseFile.
// A save goes to a temporary file in the same folder that CloseFile renames over the settings
// file only once a whole block was written, so a program that dies mid-save leaves the previous
// file intact instead of a truncated one. Where the file lives is a SettingsPlace: beside the
// executable, or the user's own folder when the executable's folder takes no files.

#include "settings/SettingsPlace.h"
#include "settings/VedAruConfig.h"

#include <functional>
#include <string>

class CConfigFile {
public:
    static constexpr const char* kFileName = "VedAruConfig.cfg";
    static constexpr std::size_t kFileSize = 665;
    static constexpr std::size_t kRecordFolderMax = 259; // characters, plus the terminating zero

    // folder: where the settings file lives, ending with a separator; empty means the running
    // program's place (SettingsPlace::ForThisProgram).
    explicit CConfigFile(std::string folder = {});
    explicit CConfigFile(SettingsPlace place);
    ~CConfigFile();
    CConfigFile(const CConfigFile&) = delete;
    CConfigFile& operator=(const CConfigFile&) = delete;

    VedAruConfig& Record() { return record_; }
    const VedAruConfig& Record() const { return record_; }

    // The folder of the running executable, ending with its separator.
    static std::string ProgramFolder();
    // Where saves go (and loads read once it exists); empty when the place has no folder.
    std::string FilePath() const;
    const SettingsPlace& Place() const { return place_; }

    // Mode 0: open for writing (a whole new block replaces the file at CloseFile; the place's
    // folder is made first when missing). Mode 1: open for reading, the place's seed file while
    // its folder has none, creating the file with the defaults first when neither can be opened.
    // Any other mode opens nothing. Closes an open file first. True when a file is open.
    bool OpenFile(int mode);
    // Loads the record from one whole 665-byte block, every field a window reads made usable
    // (settings/UsableValues.h); otherwise sets the record to zeros.
    bool ReadRecord();
    // Writes one 665-byte block: the leading word, then the record.
    bool WriteRecord();
    // True when no file is open afterwards.
    bool CloseFile();
    void SetDefaults();
    // The record a new settings file starts with.
    static VedAruConfig DefaultRecord();

    // What makes the written block durable before it replaces the settings file: fsync, unless a
    // test puts a stand-in here to see when it is called or to make it fail.
    using SyncFunction = std::function<int(int fd)>;
    void SetSyncFunction(SyncFunction sync) { sync_ = std::move(sync); }

    // Whole-record load and save as every user of the settings does them. Save is true only when
    // the new block has replaced the file.
    bool Load();
    bool Save();
    // A load into a record of the caller's, for a window that takes only its own fields from the
    // file: the record in memory stays as it is. A file that cannot be opened leaves `into` as it
    // was; one too short gives zeros, as Load does.
    bool LoadCopy(VedAruConfig& into);

    // The record folder as text, and set from text (cut to 259 characters).
    std::string RecordFolder() const;
    void SetRecordFolder(const std::string& folder);

private:
    enum class OpenMode { None, Read, Write };
    void CloseHandle();

    SettingsPlace place_;
    VedAruConfig record_{};
    int fd_ = -1;
    OpenMode mode_ = OpenMode::None;
    bool wholeBlockWritten_ = false;
    bool replaced_ = false; // the last write-mode close put its block in place
    SyncFunction sync_;
};
