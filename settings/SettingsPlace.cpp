#include "settings/SettingsPlace.h"

#include "platform/ProgramFolder.h"
#include "userdirs/UserDirs.h"

SettingsPlace SettingsPlace::For(const std::string& programFolder, bool programFolderTakesFiles,
                                 const std::string& configHome) {
    if (programFolderTakesFiles)
        return {programFolder, {}};
    SettingsPlace place{{}, programFolder};
    if (!configHome.empty())
        place.folder = configHome + "/" + kUserFolderName + "/";
    return place;
}

SettingsPlace SettingsPlace::ForThisProgram() {
    const std::string programFolder = platform::ProgramFolder().toStdString();
    return For(programFolder, ProgramFolderTakesFiles(programFolder), userdirs::ConfigHome());
}

bool SettingsPlace::ProgramFolderTakesFiles(const std::string& programFolder) {
    // An unknown program folder means the working folder, as the file name alone opens there.
    const std::string folder = programFolder.empty() ? std::string("./") : programFolder;
    for (const char* system : {"/usr/", "/bin/", "/sbin/"})
        if (folder.starts_with(system))
            return false;
    return userdirs::CanWrite(folder);
}
