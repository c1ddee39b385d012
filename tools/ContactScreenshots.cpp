// Renders the contacts into docs/screenshots/: the simulator's survey played over its wreck into
// the high-frequency waterfall (read-out and range scale on), contacts marked on the wreck's
// strongest highlight and the debris beside it as a double-click marks them, the wreck's height
// measured from its shadow and its length by a drag, an event dropped; then the waterfall and the
// Contacts window. The contact files stay in the folder given second (default: a temporary one).
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_contact_screenshots docs/screenshots [contacts folder]

#include "../tests/console/ContactAccuracy.h"
#include "PlaybackToolSupport.h"
#include "contacts/ContactDesk.h"
#include "contacts/ContactIds.h"
#include "imagery/WaterfallDlg.h"
#include "settings/ExtraSettings.h"

#include <QApplication>
#include <QTableView>
#include <cstdio>

namespace {

// The waterfall point of a measured target's highlight.
std::optional<QPointF> HighlightPoint(CWaterfallDlg& hf, const contact_accuracy::Result& r) {
    return hf.PointOf(r.line + 1, r.lineIndex + 0.5);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output folder> [contacts folder]\n", argv[0]);
        return 2;
    }
    QDir out;
    if (!MakeOutputFolder(argv[1], &out))
        return 1;
    QTemporaryDir work;
    const std::string contactsFolder = argc == 3
                                           ? std::string(argv[2]) + "/"
                                           : work.filePath(QStringLiteral("contacts")).toStdString() + "/";

    vesksim::SimulatedXtfOptions options;
    options.path = work.filePath(QStringLiteral("survey.xtf")).toStdString();
    options.targetsOut = work.filePath(QStringLiteral("truth.csv")).toStdString();
    options.pings = 560;
    std::string why;
    if (!vesksim::WriteSimulatedXtf(options, &why)) {
        std::fprintf(stderr, "no survey: %s\n", why.c_str());
        return 1;
    }
    const std::string settingsFolder = work.filePath(QStringLiteral("console")).toStdString() + "/";
    CConfigFile settings(settingsFolder);
    settings.Load();
    {
        CExtraSettings extras(settingsFolder);
        extras.SetText(CContactDesk::kFolderKey, contactsFolder);
        extras.Save();
    }
    CVedAruApp::ApplyConsolePalette();
    CVedAruDlg console(settings);
    console.Create();
    console.show();
    playback_tool::EnterPlayback(console, 0);
    ClickButton(console.GetDlgItem(IDC_SSS_HF));
    CWaterfallDlg* hf = console.Displays().HighFrequency();
    hf->resize(900, 640);
    hf->SetRangeScaleShown(true);
    hf->SetReadoutShown(true);
    contact_accuracy::CLineRecorder recorder;
    console.Displays().AddSonarLineSink(&recorder);
    console.OpenPlaybackFile(0, QString::fromStdString(options.path), 10);
    ClickButton(console.GetDlgItem(IDC_RECORD));
    WaitFor([&] { return recorder.lines.size() >= options.pings; }, 60000);
    ClickButton(console.GetDlgItem(IDC_STOP));
    ProcessEventsFor(300);

    CContactDesk& desk = *console.Contacts();
    CContactMarks& marks = desk.Marks();
    const auto truth = contact_accuracy::ReadTruth(options.targetsOut);
    int wreck = 0;
    for (const auto& target : truth) {
        const auto r = contact_accuracy::MeasureTarget(recorder.lines, target);
        if (!r.measured)
            continue;
        const auto at = HighlightPoint(*hf, r);
        if (!at || !hf->PictureRect().contains(at->toPoint()))
            continue;
        const int number = marks.MarkAt(*hf, *at);
        if (number == 0)
            continue;
        desk.List().SetClassification(number, target.kind == "wreck"    ? "Wreck"
                                              : target.kind == "debris" ? "Debris"
                                                                        : "Rock");
        if (target.kind == "wreck" && wreck == 0) {
            wreck = number;
            desk.List().SetNote(number, "steel hull, mast standing; bow to the north-east");
            // Its height: a drag from the contact out to the far end of its shadow on that line,
            // where the seabed's echo is back for half a metre.
            const auto& line = recorder.lines[r.line];
            const auto ref = *geo::SampleOfLineIndex(line.facts.samplesPerSide, r.lineIndex);
            const double perSample = line.facts.SlantPerSample();
            const auto level = [&](std::uint32_t k) {
                double sum = 0;
                for (std::uint32_t i = k; i < k + 40 && i < line.facts.samplesPerSide; ++i)
                    sum += contact_accuracy::SampleAt(line, ref.side, i);
                return sum / 40;
            };
            const double seabed = level(
                std::min(line.facts.samplesPerSide - 41, ref.fromNadir + std::uint32_t(30 / perSample)));
            std::uint32_t k = ref.fromNadir;
            while (k + 41 < line.facts.samplesPerSide && level(k) >= 0.5 * seabed)
                ++k;
            for (std::uint32_t lit = 0;
                 k + 41 < line.facts.samplesPerSide && lit < std::uint32_t(0.5 / perSample); ++k)
                lit = level(k) >= 0.8 * seabed ? lit + 1 : 0;
            k -= std::uint32_t(0.5 / perSample);
            if (const auto shadowEnd = hf->PointOf(
                    r.line + 1, geo::LineIndexOfSample(line.facts.samplesPerSide, ref.side, k) + 0.5)) {
                WaterfallGesture drag{WaterfallGesture::DragEnd, *shadowEnd, *at, 0};
                marks.OnGesture(drag, *hf);
            }
            // Its length: a drag along the hull ending on the contact.
            WaterfallGesture along{WaterfallGesture::DragEnd, *at, *at - QPointF(0, 60), 0};
            marks.OnGesture(along, *hf);
        }
    }
    desk.DropEvent();
    ProcessEventsFor(300);
    hf->update();
    ProcessEventsFor(100);
    SaveWidget(hf, out, "waterfall-contacts.png");

    ClickButton(console.GetDlgItem(IDC_CONTACTS));
    CContactsDlg* window = desk.Window();
    window->resize(1180, 420);
    if (wreck != 0)
        window->SelectNumber(wreck);
    ProcessEventsFor(300);
    SaveWidget(window, out, "contacts-window.png");
    std::printf("%d entries; files in %s\n", desk.List().Count(), contactsFolder.c_str());
    console.EndConsole();
    return 0;
}
