// Renders the five navigation windows offscreen into PNGs while the console is connected to a PLC
// simulator in this process: first as a new settings file leaves them (every attitude series
// switched on), after the given number of seconds of survey, so the vehicle has dived and paged
// the depth view; then after the operator's changes of colours, scales, sizes and the position
// format. Run it through the nav_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_nav_screenshots docs/screenshots [seconds]

#include "ScriptedDialogs.h"
#include "SimulatedSession.h"
#include "ToolSupport.h"
#include "app/VedAruDlg.h"
#include "controls/ColorRef.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/NavControlIds.h"
#include "nav/PositionDlg.h"
#include "platform/ComboBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {

void Menu(CDialog* window, int id) {
    if (QAction* item = window->GetMenu()->FindItem(id))
        item->trigger();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [seconds of survey, default 240]\n", argv[0]);
        return 2;
    }
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 240;
    QDir out;
    if (!MakeOutputFolder(argv[1], &out))
        return 1;

    vesksim::SimOptions options;
    options.samples = 400;
    CTimeSeriesGraph chart1, chart2; // outlive the console that draws into them
    SimulatedSession session;
    if (!session.StartSimulator(options))
        return 1;
    CConfigFile& settings = session.Settings();
    for (std::uint32_t& shown : settings.Record().attitudeSeriesShown)
        shown = 1;
    settings.Save();
    ScriptedDialogs& dialogs = ScriptedDialogs::Install(); // the colours the operator picks

    session.OpenConsole([&](CVedAruDlg& console) { console.Displays().UseAttitudeCharts(&chart1, &chart2); });
    CDisplayManager& d = session.Console().Displays();
    for (int i = CDisplayManager::DISPLAY_ATTITUDES; i <= CDisplayManager::DISPLAY_DATA_TABLE; ++i)
        d.ShowDisplay(i);
    if (!session.Connect())
        return 1;
    session.SubscribeAll();
    std::printf("surveying for %d s\n", seconds);
    std::fflush(stdout);
    ProcessEventsFor(seconds * 1000);

    bool ok = SaveWidget(d.Attitudes(), out, "nav-attitudes.png");
    ok = SaveWidget(d.Depth(), out, "nav-depth.png") && ok;
    ok = SaveWidget(d.Heading(), out, "nav-heading.png") && ok;
    ok = SaveWidget(d.Positions(), out, "nav-positions.png") && ok;
    ok = SaveWidget(d.DataTable(), out, "nav-table.png") && ok;

    // The operator's changes: scales, colours, sizes and the position format.
    CAttitudeSeriesDlg* attitudes = d.Attitudes();
    Menu(attitudes, ID_ATT_SCALE_1 + 2); // +/- 30
    Menu(attitudes, ID_ATT_SCALE_2 + 0); // +/- 5
    dialogs.colours = {RGB(10, 20, 60), RGB(255, 220, 0), RGB(255, 255, 255), RGB(20, 40, 20)};
    Menu(attitudes, ID_ATT_BACKGROUND_1);
    Menu(attitudes, ID_ATT_HISTORY_1 + 0); // roll
    Menu(attitudes, ID_ATT_HISTORY_1 + 3); // pitch rate, black by default
    Menu(attitudes, ID_ATT_BACKGROUND_2);
    attitudes->resize(attitudes->size() + QSize(260, 140));
    CDepthSeriesDlg* depth = d.Depth();
    dialogs.colours = {RGB(10, 30, 50), RGB(255, 210, 0), RGB(255, 120, 40)};
    Menu(depth, ID_DEPTH_BACKGROUND);
    Menu(depth, ID_DEPTH_VESSEL);
    Menu(depth, ID_DEPTH_HISTORY_LINE);
    depth->resize(depth->size() + QSize(200, 120));
    auto* format = d.Positions()->Item<CComboBox>(IDC_POSITION_FORMAT);
    format->SetCurSel(1);
    emit format->activated(1);
    ProcessEventsFor(12000);
    ok = SaveWidget(attitudes, out, "nav-attitudes-changed.png") && ok;
    ok = SaveWidget(depth, out, "nav-depth-changed.png") && ok;
    ok = SaveWidget(d.Positions(), out, "nav-positions-decimal.png") && ok;

    session.Stop();
    return ok ? 0 : 1;
}
