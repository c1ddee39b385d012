#pragma once
// The application object: owns the settings for the whole run and runs the console until "QUIT"
// or a stop signal.

#include "nav/TimeSeriesGraph.h"
#include "settings/ConfigFile.h"

class CVedAruDlg;

class CVedAruApp {
public:
    // settingsFolder: where the settings file lives; empty means beside the executable.
    explicit CVedAruApp(std::string settingsFolder = {});

    CConfigFile& Settings() { return settings_; }
    // The console while Run runs it, else null. Pages and dialogs are handed the console
    // directly; this is for whoever only has the application.
    CVedAruDlg* MainWindow() const { return console_; }
    CTimeSeriesGraph& AttitudeChart() { return attitudeChart_; }
    CTimeSeriesGraph& RateChart() { return rateChart_; }

    // Loads the settings (creating the file with its defaults on the first run), runs the console
    // until it has shut down and returns the process exit code. SIGTERM and SIGINT shut the
    // console down as "QUIT" does, without the question, so a session that ends loses nothing.
    int Run();

    // The look the console is drawn for: the classic grey desktop palette, on which the shaded
    // buttons' faces keep their depth.
    static void ApplyConsolePalette();

private:
    CConfigFile settings_;
    // The attitude window's two strip charts, whose histories last the whole run: roll, pitch
    // and their rates; the east, north and depth rates.
    CTimeSeriesGraph attitudeChart_;
    CTimeSeriesGraph rateChart_;
    CVedAruDlg* console_ = nullptr;
};
