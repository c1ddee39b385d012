#pragma once
// The application object: owns the settings for the whole run and runs the console.

#include "app/ConfigFile.h"

class CVedAruApp {
public:
    // settingsFolder: where the settings file lives; empty means beside the executable.
    explicit CVedAruApp(std::string settingsFolder = {});

    CConfigFile& Settings() { return settings_; }

    // Loads the settings (creating the file with its defaults on the first run), shows the
    // console and runs until it is closed. Returns the process exit code.
    int Run();

    // The look the console is drawn for: the classic grey desktop palette, on which the shaded
    // buttons' faces keep their depth.
    static void ApplyConsolePalette();

private:
    CConfigFile settings_;
};
