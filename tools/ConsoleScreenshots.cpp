// Renders the console offscreen into PNGs while it is connected to a PLC simulator running in this
// process, to look at it without a display: console-full.png, console-medium.png and
// console-small.png (the three window sizes), page-setup.png and page-displays.png (the first two
// pages of the panel, connected and subscribed). Run it through the console_screenshots target,
// or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_console_screenshots docs/screenshots

#include "SimulatedSession.h"
#include "ToolSupport.h"
#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDir out;
    if (const int status = OutputFolderArgument(argc, argv, &out); status != 0)
        return status;

    // Connect and subscribe as the operator does.
    SimulatedSession session;
    if (!session.Start(vesksim::SimOptions{}))
        return 1;
    session.SubscribeAll();
    CVedAruDlg& console = session.Console();
    CPanelTab* panel = console.Panel();
    CSystemSetupPage* setup = panel->SetupPage();
    CDisplaySetupPage* displays = panel->DisplaySetupPage();
    // The first session's next steps: the three waterfalls open (their buttons take the open
    // shade) and the PLC's run list in the report, so the picture shows a console at work.
    for (int id : {IDC_SSS_HF, IDC_SSS_LF, IDC_SBP})
        ClickButton(console.GetDlgItem(id));
    ClickButton(console.GetDlgItem(IDC_REFRESH));
    ClickButton(console.GetDlgItem(IDC_RUNLIST));
    // Let the streams, the reports and a clock tick arrive.
    ProcessEventsFor(1500);

    bool ok = SaveWidget(&console, out, "console-full.png");
    ok = SaveWidget(setup, out, "page-setup.png") && ok;
    panel->SetCurSel(CPanelTab::PAGE_DISPLAYS);
    emit panel->SelChange(CPanelTab::PAGE_DISPLAYS);
    ProcessEventsFor(100);
    ok = SaveWidget(displays, out, "page-displays.png") && ok;
    panel->SetCurSel(CPanelTab::PAGE_SETUP);
    emit panel->SelChange(CPanelTab::PAGE_SETUP);

    ClickButton(console.GetDlgItem(IDC_SHRINK));
    ProcessEventsFor(100);
    ok = SaveWidget(&console, out, "console-medium.png") && ok;
    ClickButton(console.GetDlgItem(IDC_SHRINK));
    ProcessEventsFor(100);
    ok = SaveWidget(&console, out, "console-small.png") && ok;

    session.Stop();
    return ok ? 0 : 1;
}
