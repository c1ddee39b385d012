#pragma once
// Shared by the playback tools: a simulator recording made as the operator would (a console
// connected to a simulator in this process, logging on for a while), a simulated XTF survey,
// and a console in playback mode.

#include "ScriptedDialogs.h"
#include "SimulatedSession.h"
#include "ToolSupport.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "platform/ComboBox.h"
#include "playback/PlaybackPage.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"
#include "sim/SimulatedXtf.h"

#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

namespace playback_tool {

// Seconds of every stream logged by the simulator; the path of the .szorv file, "" on failure.
inline std::string MakeRecording(const QTemporaryDir& work, int seconds) {
    vesksim::SimOptions options;
    options.alarmInterval = 0;
    const std::unique_ptr<vesksim::CPlcSimulator> simulator =
        StartQuietSimulator(options, work.filePath(QStringLiteral("plc-data")));
    if (simulator == nullptr)
        return {};
    CConfigFile settings(work.filePath(QStringLiteral("recorder")).toStdString() + "/");
    settings.Load();
    CVedAruDlg console(settings);
    console.Create();
    // The connect is answered on the console's event loop.
    const bool connecting = console.ConnectToPlc(QStringLiteral("127.0.0.1"), simulator->Port());
    for (int waited = 0; connecting && !console.IsConnected() && waited < 5000; waited += 20)
        ProcessEventsFor(20);
    if (!console.IsConnected() || !console.Logging(true)) {
        std::fprintf(stderr, "the recording console did not start logging\n");
        return {};
    }
    ProcessEventsFor(seconds * 1000);
    console.Logging(false);
    ProcessEventsFor(200);
    simulator->Stop();
    console.EndConsole();
    return simulator->LogFilePath();
}

// A simulated XTF survey of 16-bit samples, pings long, as name in work; its path, "" (with the
// reason printed) on failure.
inline std::string MakeXtfSurvey(const QTemporaryDir& work, const char* name, int pings) {
    vesksim::SimulatedXtfOptions options;
    options.path = work.filePath(QString::fromLatin1(name)).toStdString();
    options.pings = pings;
    options.bytesPerSample = 2;
    std::string why;
    if (!vesksim::WriteSimulatedXtf(options, &why)) {
        std::fprintf(stderr, "no survey to play: %s\n", why.c_str());
        return {};
    }
    return options.path;
}

inline CPlaybackPage& Page(CVedAruDlg& console) {
    return *console.Panel()->PlaybackPage();
}

// Playback mode and a speed (0 "Fastest" .. 4 "Slowest").
inline void EnterPlayback(CVedAruDlg& console, int speed) {
    auto* mode = console.Item<CComboBox>(IDC_MODE);
    mode->SetCurSel(CVedAruDlg::MODE_PLAYBACK);
    emit mode->activated(CVedAruDlg::MODE_PLAYBACK);
    auto* list = Page(console).Item<CComboBox>(CPlaybackPage::IDC_SPEED);
    list->SetCurSel(speed);
    emit list->activated(speed);
}

// A console of its own settings file in work, shown in the console's colours, in playback mode at
// speed.
class PlaybackConsole {
public:
    PlaybackConsole(const QTemporaryDir& work, int speed)
        : settings_(work.filePath(QStringLiteral("console")).toStdString() + "/") {
        settings_.Load();
        CVedAruApp::ApplyConsolePalette();
        console_ = std::make_unique<CVedAruDlg>(settings_);
        console_->Create();
        console_->show();
        EnterPlayback(*console_, speed);
    }
    CVedAruDlg& Console() { return *console_; }

private:
    CConfigFile settings_;
    std::unique_ptr<CVedAruDlg> console_;
};

inline void OpenAndPlay(CVedAruDlg& console, ScriptedDialogs& dialogs, const std::string& path) {
    dialogs.files.push_back({QString::fromStdString(path)});
    Page(console).OnOpenFile();
    ClickButton(console.GetDlgItem(IDC_RECORD));
}

} // namespace playback_tool
