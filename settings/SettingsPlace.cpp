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
    // An unknown program folder means the working folder, as the file name alone opens there.
    const bool takesFiles =
        userdirs::TakesUserFiles(programFolder.empty() ? std::string(".") : programFolder);
    return For(programFolder, takesFiles, userdirs::ConfigHome());
}
