// Renders playback offscreen into PNGs: a recording made by the PLC simulator's logging and an
// XTF survey from vesk-sim-xtf's writer, each played at "Fastest" into the high-frequency
// waterfall: page-playback.png (the Playback page while the recording plays),
// waterfall-playback-szorv.png, waterfall-playback-xtf.png, page-playback-timeline.png (the page
// while the survey plays at 1x after a seek) and console-playback.png. Run it
// through the playback_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_playback_screenshots docs/screenshots

#include "PlaybackToolSupport.h"
#include "ToolSupport.h"
#include "imagery/WaterfallDlg.h"

#include <QApplication>
#include <QDir>
#include <memory>

using namespace playback_tool;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir out;
    if (const int status = OutputFolderArgument(argc, argv, &out); status != 0)
        return status;
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    ScriptedDialogs& dialogs = ScriptedDialogs::Install();

    const std::string recording = MakeRecording(work, 60);
    const std::string survey = MakeXtfSurvey(work, "survey-16bit.xtf", 900);
    if (recording.empty() || survey.empty())
        return 1;

    PlaybackConsole playing(work, 0);
    CVedAruDlg& console = playing.Console();
    CPanelTab* panel = console.Panel();
    panel->SetCurSel(CPanelTab::PAGE_PLAYBACK);
    emit panel->SelChange(CPanelTab::PAGE_PLAYBACK);
    ClickButton(console.GetDlgItem(IDC_SSS_HF));
    CWaterfallDlg* hf = console.Displays().HighFrequency();

    // The recording: every stream, the high-frequency side scan in its window.
    OpenAndPlay(console, dialogs, recording);
    ProcessEventsFor(17000);
    bool ok = SaveWidget(&Page(console), out, "page-playback.png");
    ok = SaveWidget(&console, out, "console-playback.png") && ok;
    ok = SaveWidget(hf, out, "waterfall-playback-szorv.png") && ok;
    ClickButton(console.GetDlgItem(IDC_STOP));
    ProcessEventsFor(300);

    // The XTF survey, 16-bit samples, through the reader alone: at "Fastest", then the slider let
    // go further on and the survey's own pace (1x) from there, as an operator reviews a line.
    OpenAndPlay(console, dialogs, survey);
    ProcessEventsFor(4000);
    Page(console).OnSliderReleased(600);
    auto* rate = Page(console).Item<CComboBox>(CPlaybackPage::IDC_RATE);
    rate->SetCurSel(1);
    emit rate->activated(1);
    ProcessEventsFor(4000);
    ok = SaveWidget(&Page(console), out, "page-playback-timeline.png") && ok;
    ok = SaveWidget(hf, out, "waterfall-playback-xtf.png") && ok;

    console.EndConsole();
    return ok ? 0 : 1;
}
