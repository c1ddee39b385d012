// Renders the five navigation windows offscreen into PNGs while the console is connected to a PLC
// simulator in this process: first as a new settings file leaves them (every attitude series
// switched on), after the given number of seconds of survey, so the vehicle has dived and paged
// the depth view; then after the operator's changes of colours, scales, sizes and the position
// format. Run it through the nav_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_nav_screenshots docs/screenshots [seconds]

#include "SaveImage.h"
#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "controls/ColorRef.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/NavControlIds.h"
#include "nav/PositionDlg.h"
#include "platform/ComboBox.h"
#include "platform/IpAddressCtrl.h"
#include "platform/OperatorDialogs.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Save(QWidget* widget, const QDir& folder, const char* name) {
    const bool ok = SaveImage(widget->grab().toImage(), folder.filePath(QString::fromLatin1(name)));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", name);
    return ok;
}

void Click(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

void Menu(CDialog* window, int id) {
    if (QAction* item = window->GetMenu()->FindItem(id))
        item->trigger();
}

// The operator's answers to the colour picker, in order.
class CPickedColours : public IOperatorDialogs {
public:
    std::deque<std::uint32_t> colours;
    int MessageBox(QWidget*, const QString&, const QString&, unsigned) override { return IDOK; }
    QStringList OpenFile(QWidget*, const QString&, const QString&, unsigned) override { return {}; }
    std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override {
        if (colours.empty())
            return std::nullopt;
        const std::uint32_t c = colours.front();
        colours.pop_front();
        return c;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [seconds of survey, default 240]\n", argv[0]);
        return 2;
    }
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 240;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    vesksim::SimOptions options;
    options.port = 0;
    options.dataRoot = work.filePath(QStringLiteral("plc-data")).toStdString();
    options.samples = 400;
    options.quiet = true;
    vesksim::CPlcSimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }

    CConfigFile settings(work.path().toStdString() + "/");
    settings.Load();
    for (std::uint32_t& shown : settings.Record().attitudeSeriesShown)
        shown = 1;
    settings.Save();
    auto picks = std::make_unique<CPickedColours>();
    CPickedColours* colours = picks.get();
    platform::InstallOperatorDialogs(std::move(picks));

    CVedAruApp::ApplyConsolePalette();
    CTimeSeriesGraph chart1, chart2;
    CVedAruDlg console(settings);
    console.Displays().UseAttitudeCharts(&chart1, &chart2);
    console.Create();
    console.show();
    CDisplayManager& d = console.Displays();
    for (int i = CDisplayManager::DISPLAY_ATTITUDES; i <= CDisplayManager::DISPLAY_DATA_TABLE; ++i)
        d.ShowDisplay(i);

    CSystemSetupPage* setup = console.Panel()->SetupPage();
    CDisplaySetupPage* displays = console.Panel()->DisplaySetupPage();
    setup->Item<CIpAddressCtrl>(CSystemSetupPage::IDC_PLC_ADDRESS)->SetAddress(127, 0, 0, 1);
    setup->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT)->setText(QString::number(simulator.Port()));
    Click(setup->GetDlgItem(CSystemSetupPage::IDC_CONNECT));
    if (!console.IsConnected()) {
        std::fprintf(stderr, "the console did not connect\n");
        return 1;
    }
    displays->Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS)->SetCurSel(0);
    Click(displays->GetDlgItem(CDisplaySetupPage::IDC_ADD));
    std::printf("surveying for %d s\n", seconds);
    std::fflush(stdout);
    ProcessEventsFor(seconds * 1000);

    bool ok = Save(d.Attitudes(), out, "nav-attitudes.png");
    ok = Save(d.Depth(), out, "nav-depth.png") && ok;
    ok = Save(d.Heading(), out, "nav-heading.png") && ok;
    ok = Save(d.Positions(), out, "nav-positions.png") && ok;
    ok = Save(d.DataTable(), out, "nav-table.png") && ok;

    // The operator's changes: scales, colours, sizes and the position format.
    CAttitudeSeriesDlg* attitudes = d.Attitudes();
    Menu(attitudes, ID_ATT_SCALE_1 + 2); // +/- 30
    Menu(attitudes, ID_ATT_SCALE_2 + 0); // +/- 5
    colours->colours = {RGB(10, 20, 60), RGB(255, 220, 0), RGB(255, 255, 255), RGB(20, 40, 20)};
    Menu(attitudes, ID_ATT_BACKGROUND_1);
    Menu(attitudes, ID_ATT_HISTORY_1 + 0); // roll
    Menu(attitudes, ID_ATT_HISTORY_1 + 3); // pitch rate, black by default
    Menu(attitudes, ID_ATT_BACKGROUND_2);
    attitudes->resize(attitudes->size() + QSize(260, 140));
    CDepthSeriesDlg* depth = d.Depth();
    colours->colours = {RGB(10, 30, 50), RGB(255, 210, 0), RGB(255, 120, 40)};
    Menu(depth, ID_DEPTH_BACKGROUND);
    Menu(depth, ID_DEPTH_VESSEL);
    Menu(depth, ID_DEPTH_HISTORY_LINE);
    depth->resize(depth->size() + QSize(200, 120));
    auto* format = d.Positions()->Item<CComboBox>(IDC_POSITION_FORMAT);
    format->SetCurSel(1);
    emit format->activated(1);
    ProcessEventsFor(12000);
    ok = Save(attitudes, out, "nav-attitudes-changed.png") && ok;
    ok = Save(depth, out, "nav-depth-changed.png") && ok;
    ok = Save(d.Positions(), out, "nav-positions-decimal.png") && ok;

    console.EndConsole();
    simulator.Stop();
    return ok ? 0 : 1;
}
