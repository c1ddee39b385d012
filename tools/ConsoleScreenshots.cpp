// Renders the console offscreen into PNGs while it is connected to a PLC simulator running in this
// process, to look at it without a display: console-full.png, console-medium.png and
// console-small.png (the three window sizes), page-setup.png and page-displays.png (the first two
// pages of the panel, connected and subscribed). Run it through the console_screenshots target,
// or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_console_screenshots docs/screenshots

#include "SaveImage.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "platform/ComboBox.h"
#include "platform/IpAddressCtrl.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Save(QWidget* widget, const QDir& folder, const char* name) {
    return SaveImage(widget->grab().toImage(), folder.filePath(QString::fromLatin1(name)));
}

void Click(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    vesksim::SimOptions options;
    options.port = 0;
    options.dataRoot = work.filePath(QStringLiteral("plc-data")).toStdString();
    options.quiet = true;
    vesksim::CPlcSimulator simulator(options);
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }

    CConfigFile settings(work.path().toStdString() + "/");
    settings.Load();
    CVedAruApp::ApplyConsolePalette();
    CVedAruDlg console(settings);
    console.Create();
    console.show();
    CPanelTab* panel = console.Panel();
    CSystemSetupPage* setup = panel->SetupPage();
    CDisplaySetupPage* displays = panel->DisplaySetupPage();

    // Connect and subscribe as the operator does.
    setup->Item<CIpAddressCtrl>(CSystemSetupPage::IDC_PLC_ADDRESS)->SetAddress(127, 0, 0, 1);
    setup->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT)->setText(QString::number(simulator.Port()));
    Click(setup->GetDlgItem(CSystemSetupPage::IDC_CONNECT));
    if (!console.IsConnected()) {
        std::fprintf(stderr, "the console did not connect\n");
        return 1;
    }
    auto* sensors = displays->Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS);
    sensors->SetCurSel(0);
    Click(displays->GetDlgItem(CDisplaySetupPage::IDC_ADD));
    // The first session's next steps: the three waterfalls open (their buttons take the open
    // shade) and the PLC's run list in the report, so the picture shows a console at work.
    for (int id : {IDC_SSS_HF, IDC_SSS_LF, IDC_SBP})
        Click(console.GetDlgItem(id));
    Click(console.GetDlgItem(IDC_REFRESH));
    Click(console.GetDlgItem(IDC_RUNLIST));
    // Let the streams, the reports and a clock tick arrive.
    ProcessEventsFor(1500);

    bool ok = Save(&console, out, "console-full.png");
    ok = Save(setup, out, "page-setup.png") && ok;
    panel->SetCurSel(CPanelTab::PAGE_DISPLAYS);
    emit panel->SelChange(CPanelTab::PAGE_DISPLAYS);
    ProcessEventsFor(100);
    ok = Save(displays, out, "page-displays.png") && ok;
    panel->SetCurSel(CPanelTab::PAGE_SETUP);
    emit panel->SelChange(CPanelTab::PAGE_SETUP);

    Click(console.GetDlgItem(IDC_SHRINK));
    ProcessEventsFor(100);
    ok = Save(&console, out, "console-medium.png") && ok;
    Click(console.GetDlgItem(IDC_SHRINK));
    ProcessEventsFor(100);
    ok = Save(&console, out, "console-small.png") && ok;

    console.EndConsole();
    simulator.Stop();
    return ok ? 0 : 1;
}
