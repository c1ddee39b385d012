#pragma once
// Where the settings file lives. Beside the executable whenever that folder takes files, as every
// existing installation has it. An installed program's folder (/usr/bin) does not: its settings go
// to the user's own folder, $XDG_CONFIG_HOME/VeskVedAru (~/.config/VeskVedAru by default), and a
// settings file shipped beside the executable is read there until the user's folder has one.

#include <string>

struct SettingsPlace {
    // Where the file is read, created with the defaults and saved; ends with its separator.
    // Empty: nowhere (no user folder is known), so the file is never created nor saved.
    std::string folder;
    // A folder that is only read, while folder holds no settings file; empty for none.
    std::string seedFolder;

    // The place for a program in programFolder (ending with its separator), given whether that
    // folder takes files and the user's configuration folder (ConfigHome, empty when unknown).
    static SettingsPlace For(const std::string& programFolder, bool programFolderTakesFiles,
                             const std::string& configHome);
    // The place for the running executable and this process's environment: beside it when its
    // folder takes a user's files (userdirs::TakesUserFiles).
    static SettingsPlace ForThisProgram();

    static constexpr const char* kUserFolderName = "VeskVedAru";
};
