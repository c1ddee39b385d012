// Renders the detector's proposals offscreen into PNGs: a simulated XTF survey of the first line
// (the wreck with its debris and the boulder pair) played at "Fastest" with the detector on:
// waterfall-proposed.png (the high-frequency waterfall with the proposed contacts' marks) and
// contacts-proposed.png (the Contacts window listing them). Run it through the
// detector_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_detector_screenshots docs/screenshots

#include "PlaybackToolSupport.h"
#include "ToolSupport.h"
#include "contacts/ContactDesk.h"
#include "detect/DetectorDesk.h"
#include "imagery/WaterfallDlg.h"
#include "settings/ExtraSettings.h"

#include <QApplication>
#include <QDir>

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
    // 50 s of the first line: the wreck passes 35 s in, so it is still in the window at the end.
    // 8-bit samples: the console shows them as they are, as it shows a live line.
    vesksim::SimulatedXtfOptions options;
    options.path = work.filePath(QStringLiteral("survey.xtf")).toStdString();
    options.pings = 500;
    std::string why;
    if (!vesksim::WriteSimulatedXtf(options, &why)) {
        std::fprintf(stderr, "no survey to play: %s\n", why.c_str());
        return 1;
    }
    const std::string survey = options.path;
    {
        // The contact files in the work folder, not the user's.
        CExtraSettings extras(work.filePath(QStringLiteral("console")).toStdString() + "/");
        extras.SetText(CContactDesk::kFolderKey, work.filePath(QStringLiteral("contacts")).toStdString());
        QDir().mkpath(work.filePath(QStringLiteral("console")));
        extras.Save();
    }
    PlaybackConsole playing(work, 0);
    CVedAruDlg& console = playing.Console();
    console.Detector()->SetEnabled(true);
    ClickButton(console.GetDlgItem(IDC_SSS_HF));
    CWaterfallDlg* hf = console.Displays().HighFrequency();
    OpenAndPlay(console, dialogs, survey);
    WaitFor([&] { return !console.IsPlaying(); }, 30000);
    console.Detector()->Restart(); // the survey's end, as when the operator stops it
    console.Detector()->Settle();
    ProcessEventsFor(500);
    const int proposed = console.Contacts()->List().Count();
    std::printf("%d proposed contacts\n", proposed);
    bool ok = SaveWidget(hf, out, "waterfall-proposed.png");
    console.Contacts()->ShowWindow(true);
    ProcessEventsFor(300);
    ok = SaveWidget(console.Contacts()->Window(), out, "contacts-proposed.png") && ok;
    console.EndConsole();
    return ok && proposed > 0 ? 0 : 1;
}
