#pragma once
// Shared by the playback tools: a simulator recording made as the operator would (a console
// connected to a simulator in this process, logging on for a while), a simulated XTF survey, and
// open-file answers in place of the operator.

#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruDlg.h"
#include "platform/ComboBox.h"
#include "platform/OperatorDialogs.h"
#include "playback/PlaybackPage.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"
#include "sim/SimulatedXtf.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

namespace playback_tool {

inline void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void Click(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

// Answers open-file dialogs with the paths queued, and every message box with OK.
class ScriptedDialogs : public IOperatorDialogs {
public:
    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        return IDOK;
    }
    QStringList OpenFile(QWidget*, const QString&, const QString&, unsigned) override {
        if (answers.empty())
            return {};
        QStringList next = answers.front();
        answers.pop_front();
        return next;
    }
    std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override { return std::nullopt; }
    std::deque<QStringList> answers;
};

// Seconds of every stream logged by the simulator; the path of the .szorv file, "" on failure.
inline std::string MakeRecording(const QTemporaryDir& work, int seconds) {
    vesksim::SimOptions options;
    options.port = 0;
    options.dataRoot = work.filePath(QStringLiteral("plc-data")).toStdString();
    options.quiet = true;
    options.alarmInterval = 0;
    vesksim::CPlcSimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return {};
    }
    CConfigFile settings(work.filePath(QStringLiteral("recorder")).toStdString() + "/");
    settings.Load();
    CVedAruDlg console(settings);
    console.Create();
    if (!console.ConnectToPlc(QStringLiteral("127.0.0.1"), simulator.Port()) || !console.Logging(true)) {
        std::fprintf(stderr, "the recording console did not start logging\n");
        return {};
    }
    ProcessEventsFor(seconds * 1000);
    console.Logging(false);
    ProcessEventsFor(200);
    simulator.Stop();
    console.EndConsole();
    return simulator.LogFilePath();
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

inline void OpenAndPlay(CVedAruDlg& console, ScriptedDialogs& dialogs, const std::string& path) {
    dialogs.answers.push_back({QString::fromStdString(path)});
    Page(console).OnOpenFile();
    Click(console.GetDlgItem(IDC_RECORD));
}

} // namespace playback_tool
